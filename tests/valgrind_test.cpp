// Each outcome of the tool once under valgrind's memcheck, with leak and descriptor tracking.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Differs from the statuses 0 and 1 that the cases expect, so a memcheck error cannot pass for an
// ordinary outcome of the tool.
constexpr int kValgrindError = 99;

// Descriptors open at exit that the tool opened itself: valgrind lists each with the call that
// opened it, and marks the ones the test runner passed down as inherited.
std::string OwnDescriptors(const std::string& log) {
  std::istringstream in(log);
  std::string own;
  std::string line;
  // A descriptor's heading waits here until the next line tells whether it was inherited.
  std::string pending;
  while (std::getline(in, line)) {
    if (!pending.empty()) {
      if (line.find("<inherited from parent>") == std::string::npos) own += pending + "\n";
      pending.clear();
    }
    // Also tested on the line that has just settled the previous heading, so two headings in a row
    // are both seen. The cut drops valgrind's line prefix: "==12== Open file descriptor 3" is kept
    // from "Open" on.
    const size_t at = line.find("Open file descriptor");
    if (at != std::string::npos) pending = line.substr(at);
  }
  return own;
}

TEST(Valgrind, EveryOutcomeRunsCleanAndClosesWhatItOpens) {
  TempDir dir;
  // 22 bytes: offset 16 is the last one with six bytes after it, and 17 leaves five.
  const std::string mac =
      dir.Write("mac.bin", std::string(16, '\xEE') + "\x02\x1A\x2B\x3C\x4D\x5E");
  const std::string four = dir.Write("four.bin", "abcd");
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int status;
  };
  std::vector<Case> cases = {
      {"usage", {}, 1},
      {"missing file", {dir.Path("missing"), "0"}, 1},
      {"bad offset", {mac, "x"}, 1},
      {"offset too high", {mac, "17"}, 1},
      {"short read", {four, "-2"}, 1},
      {"address", {mac, "16"}, 0},
      {"long file name", {dir.Path(std::string(3000, 'n')), "0"}, 1},
  };
  // Mode 0 does not stop root from opening a file, so root gets a write-only kernel file instead,
  // or no such case where that file is absent.
  if (geteuid() != 0) {
    const std::string locked = dir.Write("locked.bin", "abcdefgh");
    chmod(locked.c_str(), 0);
    cases.push_back({"cannot open", {locked, "0"}, 1});
  } else if (access("/proc/sys/vm/compact_memory", F_OK) == 0) {
    cases.push_back({"cannot open", {"/proc/sys/vm/compact_memory", "0"}, 1});
  }

  for (const Case& c : cases) {
    const std::string log = dir.Path("valgrind.log");
    // Valgrind takes the options before the program's name as its own and passes on what follows,
    // so the case's arguments must come last.
    std::vector<std::string> args = {"--error-exitcode=" + std::to_string(kValgrindError),
                                     "--leak-check=full",
                                     "--show-leak-kinds=definite,indirect,possible",
                                     "--errors-for-leak-kinds=definite,indirect,possible",
                                     "--track-fds=yes",
                                     "--log-file=" + log,
                                     ToolPath()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions under_valgrind;
    under_valgrind.program = ADDRPEEK_VALGRIND;
    const ToolResult result = RunTool(args, under_valgrind);
    const std::string report = ReadFileBytes(log);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << report;
    // An empty report would pass the descriptor check below, but it fails here for want of a
    // summary.
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << c.what << "\n"
                                                                         << report;
    EXPECT_EQ(OwnDescriptors(report), "") << c.what << "\n" << report;
  }
}

}  // namespace
