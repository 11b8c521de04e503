// The banner's product name and version come from the executable file that runs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_expectations.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "version_block_writer.h"
#include "version_resource.h"

namespace {

TEST(IdentityCli, BannerComesFromTheVersionSectionOfTheRunningFile) {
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
  int copies = 0;
  for (const Variant& v : variants) {
    const std::string copy = dir.Path("addrpeek-" + std::to_string(++copies));
    const std::string command = std::string(ADDRPEEK_OBJCOPY) + " " + v.objcopy_options + " '" +
                                ToolPath() + "' '" + copy + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    RunOptions options;
    options.program = copy;
    const ToolResult result = RunTool({}, options);
    EXPECT_EQ(result.out, Usage(v.name, v.version)) << v.what;
    EXPECT_EQ(result.status, 1) << v.what;
  }
}

TEST(IdentityCli, BannerIsTheSameHoweverTheToolIsStarted) {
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

}  // namespace
