// Runs the built addrpeek as a whole process and captures what it writes and its exit status.
// The build names the executable and, for a Windows build, the launcher command (words separated
// by blanks) that starts it; the variables ADDRPEEK_EXE and ADDRPEEK_LAUNCHER override both.
#pragma once

#include <string>
#include <vector>

struct ToolResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when the process did not exit normally
};

struct RunOptions {
  std::string program;            // what to start instead of ToolPath(), looked up in PATH if bare
  std::string path;               // PATH for the process; empty keeps the test's own
  std::string stdout_file;        // a file to send standard output to instead of capturing it
  int stdout_fd = -1;             // a descriptor to give as standard output instead
  std::string extra_environment;  // one more NAME=value for the process
  std::string working_directory;  // where the process starts; empty keeps the test's own
  bool terminal = false;          // standard output is a pseudo-terminal (raw: no translation)
};

// The executable under test.
std::string ToolPath();

// True when the executable runs through a launcher: an emulator or valgrind.
bool UsingLauncher();

// True when the executable is a Windows program.
bool IsWindowsTool();

ToolResult RunTool(const std::vector<std::string>& args, const RunOptions& options = {});

// The Windows name of a host path, as an emulator that maps the root folder to Z: sees it.
std::string WindowsPath(const std::string& path);

// Turns each line feed into a carriage return and a line feed, as the tool's output has them.
std::string CrLf(const std::string& text);
