// Runs the examples in README.md: console blocks command by command, and each script block whose
// expected output follows it in a text block. Native builds run the shell examples, the Windows
// build under its launcher runs the batch files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

struct Block {
  std::string kind;  // the fence's info string
  std::vector<std::string> lines;
};

std::vector<Block> ReadBlocks(const std::string& path) {
  std::ifstream in(path);
  std::vector<Block> blocks;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (!inside) blocks.push_back({line.substr(3), {}});
      inside = !inside;
    } else if (inside) {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// What the reader sees: carriage returns dropped, the final line ending optional.
std::string AsShown(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ToolDirectory() {
  const std::string tool = ToolPath();
  return tool.substr(0, tool.find_last_of('/'));
}

// Runs a shell script in the source folder with the tool first in PATH.
ToolResult RunShell(const std::string& script) {
  RunOptions shell;
  shell.program = "/bin/sh";
  const std::string prelude =
      "cd " + Quote(ADDRPEEK_SOURCE_DIR) + " && PATH=" + Quote(ToolDirectory()) + ":\"$PATH\" && ";
  return RunTool({"-c", prelude + script}, shell);
}

const std::vector<Block>& Blocks() {
  static const std::vector<Block> blocks =
      ReadBlocks(std::string(ADDRPEEK_SOURCE_DIR) + "/README.md");
  return blocks;
}

TEST(Readme, ShellExamplesPrintWhatTheReadmeShows) {
  if (UsingLauncher()) GTEST_SKIP() << "the shell examples start the tool themselves";
  int examples = 0;
  for (size_t b = 0; b < Blocks().size(); ++b) {
    const Block& block = Blocks()[b];
    if (block.kind == "console") {
      for (size_t i = 0; i < block.lines.size(); ++i) {
        if (block.lines[i].rfind("$ ", 0) != 0) continue;
        std::vector<std::string> expected;
        for (size_t j = i + 1; j < block.lines.size() && block.lines[j].rfind("$ ", 0) != 0; ++j) {
          expected.push_back(block.lines[j]);
        }
        const ToolResult result = RunShell(block.lines[i].substr(2));
        EXPECT_EQ(AsShown(result.out), AsShown(Join(expected))) << block.lines[i];
        ++examples;
      }
    } else if (block.kind == "sh") {
      ASSERT_LT(b + 1, Blocks().size());
      ASSERT_EQ(Blocks()[b + 1].kind, "text") << "a script example needs its output after it";
      const ToolResult result = RunShell(Join(block.lines));
      EXPECT_EQ(AsShown(result.out), AsShown(Join(Blocks()[b + 1].lines))) << Join(block.lines);
      EXPECT_EQ(result.status, 0);
      ++examples;
    }
  }
  EXPECT_GT(examples, 0) << "README.md has no shell examples";
}

TEST(Readme, BatchExamplesPrintWhatTheReadmeShows) {
  if (!IsWindowsTool()) GTEST_SKIP() << "batch files run against the Windows build";
  TempDir dir;
  int examples = 0;
  for (size_t b = 0; b + 1 < Blocks().size(); ++b) {
    if (Blocks()[b].kind != "bat") continue;
    ASSERT_EQ(Blocks()[b + 1].kind, "text") << "a batch example needs its output after it";
    std::string script;
    for (const std::string& line : Blocks()[b].lines) script += line + "\r\n";
    const std::string path = dir.Write("example.bat", script);
    // The tool's folder goes first in the emulator's PATH; the script runs in the source folder.
    RunOptions batch;
    batch.program = "cmd";
    batch.extra_environment = "WINEPATH=" + WindowsPath(ToolDirectory());
    batch.working_directory = ADDRPEEK_SOURCE_DIR;
    const ToolResult result = RunTool({"/c", WindowsPath(path)}, batch);
    EXPECT_EQ(AsShown(result.out), AsShown(Join(Blocks()[b + 1].lines))) << script;
    EXPECT_EQ(result.status, 0);
    ++examples;
  }
  EXPECT_GT(examples, 0) << "README.md has no batch examples";
}

}  // namespace
