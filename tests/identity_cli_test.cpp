// The banner's product name and version come from the executable file itself.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_expectations.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

TEST(IdentityCli, BannerComesFromTheExecutablesVersionSection) {
  if (UsingLauncher()) GTEST_SKIP() << "the Windows build keeps its version in a resource";
  TempDir dir;
  const std::string copy = dir.Path("addrpeek");
  const std::string command = std::string(ADDRPEEK_OBJCOPY) + " --remove-section " +
                              ADDRPEEK_VERSION_SECTION + " '" + ToolPath() + "' '" + copy + "'";
  ASSERT_EQ(system(command.c_str()), 0) << command;

  RunOptions stripped;
  stripped.program = copy;
  const ToolResult result = RunTool({}, stripped);
  EXPECT_EQ(result.out, Usage("", "0"));
  EXPECT_EQ(result.status, 1);
}

TEST(IdentityCli, BannerIsTheSameHoweverTheToolIsStarted) {
  TempDir dir;
  const std::string bin = dir.Path("bin");
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  const std::string link = bin + (UsingLauncher() ? "/ap.exe" : "/ap");
  ASSERT_EQ(symlink(std::filesystem::absolute(ToolPath()).c_str(), link.c_str()), 0);

  RunOptions through_link;
  through_link.program = link;
  RunOptions through_path;
  through_path.program = "ap";
  through_path.path = bin;
  for (const RunOptions& options : {through_link, through_path}) {
    // An emulator finds programs in its own PATH, not the host's.
    if (UsingLauncher() && !options.path.empty()) continue;
    const ToolResult result = RunTool({}, options);
    EXPECT_EQ(result.out, Usage()) << options.program;
    EXPECT_EQ(result.status, 1) << options.program;
  }
}

}  // namespace
