// Runs the examples of the manual page and of README.md, each in a folder of its own with the tool
// first in PATH, and compares what they print with what the documents show. Native builds run the
// shell examples, the Windows build under its launcher runs the batch files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// A session of commands, each line after "$ ", with the lines it prints after it.
struct Session {
  std::string where;  // for the failure messages
  std::vector<std::string> lines;
};

struct Block {
  std::string kind;  // the fence's info string
  std::vector<std::string> lines;
};

std::vector<Block> ReadmeBlocks() {
  std::ifstream in(ADDRPEEK_SOURCE_DIR "/README.md");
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

// A line of the manual page's source as the reader sees it.
std::string Unescaped(const std::string& line) {
  const std::pair<std::string, std::string> escapes[] = {
      {"\\(aq", "'"}, {"\\e", "\\"}, {"\\-", "-"}, {"\\&", ""}};
  std::string text;
  for (size_t i = 0; i < line.size();) {
    bool replaced = false;
    for (const auto& [escape, meaning] : escapes) {
      if (line.compare(i, escape.size(), escape) == 0) {
        text += meaning;
        i += escape.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) text += line[i++];
  }
  return text;
}

// The manual page's examples, the blocks between .EX and .EE, as one session: a later example
// reads what an earlier one made.
Session ManualSession() {
  std::ifstream in(ADDRPEEK_SOURCE_DIR "/man/addrpeek.1.in");
  Session session{"the manual page", {}};
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == ".EX" || line == ".EE") {
      inside = line == ".EX";
    } else if (inside) {
      session.lines.push_back(Unescaped(line));
    }
  }
  return session;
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

// Runs `script` with /bin/sh in `folder`, the tool first in PATH.
ToolResult RunShell(const std::string& folder, const std::string& script) {
  RunOptions shell;
  shell.program = "/bin/sh";
  shell.working_directory = folder;
  return RunTool({"-c", "PATH=" + Quote(ToolDirectory()) + ":\"$PATH\" && " + script}, shell);
}

// Runs each command of `session` in one folder, in order, and compares what it prints.
int RunSession(const Session& session) {
  TempDir folder;
  int commands = 0;
  const std::vector<std::string>& lines = session.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("$ ", 0) != 0) continue;
    std::vector<std::string> expected;
    for (size_t j = i + 1; j < lines.size() && lines[j].rfind("$ ", 0) != 0; ++j) {
      expected.push_back(lines[j]);
    }
    const ToolResult result = RunShell(folder.path(), lines[i].substr(2));
    EXPECT_EQ(AsShown(result.out), AsShown(Join(expected))) << session.where << ": " << lines[i];
    EXPECT_EQ(result.err, "") << session.where << ": " << lines[i];
    ++commands;
  }
  return commands;
}

TEST(CliExamples, TheManualPagesExamplesPrintWhatItShows) {
  if (UsingLauncher()) GTEST_SKIP() << "the shell examples start the tool themselves";
  EXPECT_GT(RunSession(ManualSession()), 0) << "the manual page has no examples";
}

TEST(CliExamples, TheReadmesShellExamplesPrintWhatItShows) {
  if (UsingLauncher()) GTEST_SKIP() << "the shell examples start the tool themselves";
  int commands = 0;
  for (const Block& block : ReadmeBlocks()) {
    if (block.kind == "console") commands += RunSession({"README.md", block.lines});
  }
  EXPECT_GT(commands, 0) << "README.md has no shell examples";
}

TEST(CliExamples, TheReadmesBatchExamplesPrintWhatItShows) {
  if (!IsWindowsTool()) GTEST_SKIP() << "batch files run against the Windows build";
  const std::vector<Block> blocks = ReadmeBlocks();
  int examples = 0;
  for (size_t b = 0; b + 1 < blocks.size(); ++b) {
    if (blocks[b].kind != "bat") continue;
    ASSERT_EQ(blocks[b + 1].kind, "text") << "a batch example needs its output after it";
    std::string script;
    for (const std::string& line : blocks[b].lines) script += line + "\r\n";
    // The script runs where the ZIP was unpacked, with the tool's folder first in Wine's PATH.
    TempDir unpacked;
    unpacked.Write("LICENSE", ReadFileBytes(ADDRPEEK_SOURCE_DIR "/LICENSE"));
    const std::string path = unpacked.Write("example.bat", script);
    RunOptions batch;
    batch.program = "cmd";
    batch.extra_environment = "WINEPATH=" + WindowsPath(ToolDirectory());
    batch.working_directory = unpacked.path();
    const ToolResult result = RunTool({"/c", WindowsPath(path)}, batch);
    EXPECT_EQ(AsShown(result.out), AsShown(Join(blocks[b + 1].lines))) << script;
    EXPECT_EQ(result.status, 0);
    ++examples;
  }
  EXPECT_GT(examples, 0) << "README.md has no batch examples";
}

}  // namespace
