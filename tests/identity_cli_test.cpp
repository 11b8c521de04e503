// The banner's product name and version come from the executable file that runs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_expectations.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "version_block_writer.h"
#include "version_resource.h"

namespace {

TEST(CliIdentity, BannerComesFromTheVersionSectionOfTheRunningFile) {
  if (IsWindowsTool()) GTEST_SKIP() << "the Windows build keeps its version in a resource";
  TempDir dir;
  const std::string block = WriteVersionBlock(ProductVersionResource());
  const std::string cut = dir.Write("cut.bin", block.substr(0, block.size() / 2));
  VersionResource version_only;
  version_only.table = kStringTable;
  version_only.strings = {{"ProductVersion", "2.0"}};
  const std::string other = dir.Write("other.bin", WriteVersionBlock(version_only));
  const std::string section = kVersionSection;

  struct Variant {
    const char* what;
    std::string objcopy_options;
    std::string name;
    std::string version;
  };
  const Variant variants[] = {
      {"as built", "", ADDRPEEK_PRODUCT_NAME, ADDRPEEK_VERSION},
      {"section removed", "--remove-section " + section, "", "0"},
      {"block cut short", "--update-section " + section + "=" + cut, "", "0"},
      {"another block", "--update-section " + section + "=" + other, "", "2.0"},
  };
  // Another target's program needs that target's objcopy.
  const char* objcopy = getenv("ADDRPEEK_OBJCOPY");
  if (objcopy == nullptr) objcopy = ADDRPEEK_OBJCOPY;
  int copies = 0;
  for (const Variant& v : variants) {
    const std::string copy = dir.Path("addrpeek-" + std::to_string(++copies));
    const std::string command =
        std::string(objcopy) + " " + v.objcopy_options + " '" + ToolPath() + "' '" + copy + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    RunOptions options;
    options.program = copy;
    const ToolResult result = RunTool({}, options);
    EXPECT_EQ(result.out, Usage(v.name, v.version)) << v.what;
    EXPECT_EQ(result.status, 1) << v.what;
  }
}

TEST(CliIdentity, BannerIsTheSameHoweverTheToolIsStarted) {
  TempDir dir;
  const std::string bin = dir.Path("bin");
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  const std::string link = bin + (IsWindowsTool() ? "/ap.exe" : "/ap");
  ASSERT_EQ(symlink(std::filesystem::absolute(ToolPath()).c_str(), link.c_str()), 0);

  RunOptions through_link;
  through_link.program = link;
  RunOptions through_path;
  through_path.program = "ap";
  through_path.path = bin;
  for (const RunOptions& options : {through_link, through_path}) {
    // A launcher is given the program's name and looks it up its own way, if at all.
    if (UsingLauncher() && !options.path.empty()) continue;
    const ToolResult result = RunTool({}, options);
    EXPECT_EQ(result.out, Usage()) << options.program;
    EXPECT_EQ(result.status, 1) << options.program;
  }
}

// Without /proc (a chroot, a mount namespace without it) the program finds its file by the path it
// was started by. Here /proc is covered in a mount namespace of the run's own.
TEST(CliIdentity, BannerWithoutProc) {
  if (IsWindowsTool() || UsingLauncher())
    GTEST_SKIP() << "a Linux namespace, the program run directly";
  RunOptions options;
  options.program = "unshare";
  const ToolResult result = RunTool(
      {"--mount", "--propagation", "private", "/bin/sh", "-c",
       "mount -t tmpfs none /proc && ! test -e /proc/self/exe || exit 99; exec \"$0\"", ToolPath()},
      options);
  if (result.status == 99 || result.out.empty()) {
    GTEST_SKIP() << "the system refuses a mount namespace without /proc: " << result.err;
  }
  EXPECT_EQ(result.out, Usage());
  EXPECT_EQ(result.status, 1);
}

// Without /proc, the path the program was started by may denote something else by the time the
// usage text is printed: here a FIFO put in its place while the run waited for its input. The
// banner then shows the defaults, at once, instead of waiting for a writer that never comes.
TEST(CliIdentity, BannerWithoutProcNeverWaitsOnWhatReplacedTheProgram) {
  if (IsWindowsTool() || UsingLauncher())
    GTEST_SKIP() << "a Linux namespace, the program run directly";
  TempDir dir;
  std::filesystem::copy_file(ToolPath(), dir.Path("addrpeek"));
  ASSERT_EQ(chmod(dir.Path("addrpeek").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.Path("input").c_str(), 0600), 0);
  RunOptions options;
  options.program = "unshare";
  options.working_directory = dir.path();
  // Opening the input for writing returns once the program has opened it; the program then
  // waits for the input's end, which closing it gives.
  const std::string script =
      "mount -t tmpfs none /proc && ! test -e /proc/self/exe || exit 99\n"
      "timeout 20 ./addrpeek input 100 & exec 3>input\n"
      "mv addrpeek addrpeek.started && mkfifo addrpeek && exec 3>&-\n"
      "wait $!";
  const ToolResult result =
      RunTool({"--mount", "--propagation", "private", "/bin/sh", "-c", script}, options);
  // 99: the mount is refused; unshare itself fails where the root is no mount point (a chroot).
  if (result.status == 99 || result.err.rfind("unshare:", 0) == 0) {
    GTEST_SKIP() << "the system refuses a mount namespace: " << result.err;
  }
  EXPECT_EQ(result.out, Usage("", "0") + CrLf("OFFSET 100 TOO HIGH\n\n"));
  EXPECT_EQ(result.status, 1) << result.err;
}

// The lines of Wine's trace `err` (in lower case) written by the thread that loaded addrpeek.exe,
// leaving out what Wine's own helper processes loaded.
std::string LoadedByTheProgram(std::string err) {
  for (char& c : err) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  std::istringstream lines(err);
  std::string thread;
  std::string loaded;
  for (std::string line; std::getline(lines, line);) {
    if (thread.empty() && line.find("addrpeek.exe") != std::string::npos) {
      thread = line.substr(0, line.find(':') + 1);
    }
    if (!thread.empty() && line.rfind(thread, 0) == 0) loaded += line + "\n";
  }
  return loaded;
}

// Windows looks for a library that is not one of its known DLLs in the program's folder first. The
// program loads none of those, for its banner or otherwise, so one planted beside it never runs.
// Wine's trace of loaded libraries shows what a run took.
TEST(CliIdentity, WindowsLoadsNoLibraryFromTheProgramsFolder) {
  if (!IsWindowsTool() || !UsingLauncher()) GTEST_SKIP() << "reads Wine's trace of loaded DLLs";
  TempDir dir;
  const std::string copy = dir.Path("addrpeek.exe");
  std::filesystem::copy_file(ToolPath(), copy);
  dir.Write("version.dll", "MZ planted");
  const std::string mac = dir.Write("mac.bin", AddressFile());
  RunOptions options;
  options.program = copy;
  options.extra_environment = "WINEDEBUG=+loaddll";
  const std::vector<std::string> runs[] = {{}, {mac, "16"}};
  for (const std::vector<std::string>& args : runs) {
    const ToolResult result = RunTool(args, options);
    EXPECT_EQ(result.out, args.empty() ? Usage() : kAddressText);
    const std::string trace = LoadedByTheProgram(result.err);
    EXPECT_NE(trace.find("kernel32.dll"), std::string::npos) << "no trace: " << result.err;
    EXPECT_EQ(trace.find("version.dll"), std::string::npos) << trace;
  }
}

}  // namespace
