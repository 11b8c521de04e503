// Runs the built addrpeek as a whole process and captures what it writes and its exit status.
// The build names the executable and, for a cross build, the emulator that runs it; the variables
// ADDRPEEK_EXE and ADDRPEEK_LAUNCHER (Wine, valgrind, a policy launcher, words separated by
// blanks) name another program or launcher when the suite runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

struct ToolResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when the process did not exit normally
};

struct RunOptions {
  std::string program;  // what to start instead of ToolPath(), looked up in PATH if bare
  std::vector<std::string> prefix;  // a command that starts the launcher and the program, if any
  std::string path;                 // PATH for the process; empty keeps the test's own
  std::string stdout_file;          // a file to send standard output to instead of capturing it
  int stdout_fd = -1;               // a descriptor to give as standard output instead
  std::string extra_environment;    // one more NAME=value for the process
  std::string working_directory;    // where the process starts; empty keeps the test's own
  bool terminal = false;            // standard output is a pseudo-terminal (raw: no translation)
  bool new_session = false;         // the process leads a session of its own, as a daemon does
  bool stdin_closed = false;        // the process starts with no standard input, not /dev/null
  // Called with the process's id once it has started, while it runs; RunTool then waits for it.
  std::function<void(pid_t)> while_running;
};

// The executable under test.
std::string ToolPath();

// True when the executable runs through a launcher: an emulator, Wine or valgrind.
bool UsingLauncher();

// True when the executable is a Windows program.
bool IsWindowsTool();

// Runs the program with `args`, standard input from /dev/null unless closed, and returns what it
// wrote and how it ended. A run that has not ended after 60 seconds is killed, which its standard
// error says.
// A run of the Windows program under Wine that fails with nothing on the standard output it
// captured fails the test as Wine's failure to start it, not the program's.
ToolResult RunTool(const std::vector<std::string>& args, const RunOptions& options = {});

// The Windows name of a host path, as an emulator that maps the root folder to Z: sees it.
std::string WindowsPath(const std::string& path);

// Turns each line feed into a carriage return and a line feed, as the tool's output has them.
std::string CrLf(const std::string& text);
