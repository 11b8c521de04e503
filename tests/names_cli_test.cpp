// Names and offsets beyond ASCII, and the system's own rules for names, end to end. The Windows
// program must open exactly the file that was named, never a look-alike that its ANSI code page
// would make of it, and print names in that code page with '?' for what it lacks. On Linux the same
// names are plain bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_expectations.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

const std::string kOtherAddress("\x11\x22\x33\x44\x55\x66", 6);

class CliNames : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"日本", "Ωμέγα", "Привет"}) {
      ASSERT_EQ(mkdir(dir_.Path(folder).c_str(), 0755), 0);
    }
  }
  TempDir dir_;
};

TEST_F(CliNames, NamesAreOpenedExactlyAsGiven) {
  for (const char* look_alike : {"A.bin", "with space.bin", "secret.bin"}) {
    dir_.Write(look_alike, AddressFile(kOtherAddress));
  }
  const std::string mac = AddressFile(kAddress);
  struct Case {
    const char* what;
    std::string name;  // inside the test's folder
    bool exists;       // made with the address, or left missing
  };
  const Case cases[] = {
      {"Japanese", "日本.bin", true},
      {"Greek", "Ωμέγα.bin", true},
      {"Cyrillic", "Привет.bin", true},
      {"emoji", "\xF0\x9F\x98\x80.bin", true},
      {"Latin-1", "café.bin", true},
      {"inside a Japanese folder", "日本/mac.bin", true},
      {"inside a Greek folder", "Ωμέγα/mac.bin", true},
      {"inside a Cyrillic folder", "Привет/mac.bin", true},
      {"full-width A beside A", "Ａ.bin", true},
      {"full-width solidus", "日本/..／secret.bin", false},
      {"full-width reverse solidus", "日本/..＼secret.bin", false},
      {"ideographic space", "with　space.bin", false},
      {"emoji, missing", "\xF0\x9F\x98\x81 and 日本.bin", false},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.Path(c.name);
    if (c.exists) dir_.Write(c.name, mac);
    const ToolResult result = RunTool({path, "16"});
    EXPECT_EQ(result.out, c.exists ? kAddressText : NoFile(path)) << c.what;
    EXPECT_EQ(result.status, c.exists ? 0 : 1) << c.what;
    EXPECT_EQ(result.err, "") << c.what;
  }
}

TEST_F(CliNames, OffsetsOnlyInAsciiDigits) {
  const std::string mac = dir_.Write("mac.bin", AddressFile(kAddress));
  const std::string offsets[] = {
      "１６", "＄１０", "０ｘ１０", "　　16", "－16",
      "١٦",   "१६",     "16　",     "0x1０",  std::string("\xC2\xA0") + "16"};
  for (const std::string& offset : offsets) {
    const ToolResult result = RunTool({mac, offset});
    EXPECT_EQ(result.out, BadOffset(offset)) << offset;
    EXPECT_EQ(result.status, 1) << offset;
  }
}

TEST_F(CliNames, LongPathsAndTheProgramInAFolderOfAnyName) {
  // Paths past 260 characters, the old limit of Windows paths, and far past it, named in full and
  // from the folder the program starts in.
  std::string folder = dir_.path();
  for (const size_t length : {300, 1100}) {
    while (folder.size() < length) {
      folder += "/" + std::string(40, 'd');
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    const std::string deep = folder + "/mac.bin";
    dir_.Write(deep.substr(dir_.path().size() + 1), AddressFile(kAddress));
    const ToolResult absolute = RunTool({deep, "16"});
    EXPECT_EQ(absolute.out, kAddressText) << deep.size() << " characters, absolute";
    EXPECT_EQ(absolute.status, 0);
    RunOptions from_dir;
    from_dir.working_directory = dir_.path();
    const ToolResult relative = RunTool({deep.substr(dir_.path().size() + 1), "16"}, from_dir);
    EXPECT_EQ(relative.out, kAddressText) << deep.size() << " characters, relative";
    EXPECT_EQ(relative.status, 0);
  }

  // The banner comes from the program's own file wherever that lies, in a folder past 1,100
  // characters too.
  for (const std::string& place : {dir_.Path("日本"), dir_.Path("Ωμέγα"), folder}) {
    const std::string copy = place + (IsWindowsTool() ? "/addrpeek.exe" : "/addrpeek");
    std::filesystem::copy_file(ToolPath(), copy);
    RunOptions options;
    options.program = copy;
    const ToolResult banner = RunTool({}, options);
    EXPECT_EQ(banner.out, Usage()) << place;
    EXPECT_EQ(banner.status, 1) << place;
  }
}

// The folders of Windows itself, which a 32-bit program on 64-bit Windows would see replaced (its
// System32 by SysWOW64) unless it asks otherwise. WINEPREFIX names the Windows the program runs in.
TEST_F(CliNames, System32AndSysWow64AreTheFoldersNamed) {
  const char* prefix = getenv("WINEPREFIX");
  if (!IsWindowsTool() || prefix == nullptr) GTEST_SKIP() << "needs the folders of a Wine prefix";
  const std::string windows = std::string(prefix) + "/drive_c/windows/";
  const std::string name = "addrpeek-" + std::to_string(getpid()) + ".bin";
  const bool is_64_bit_windows = std::filesystem::is_directory(windows + "syswow64");
  struct Placed {
    std::string path;
    explicit Placed(std::string where) : path(std::move(where)) {}
    ~Placed() { std::filesystem::remove(path); }
  };
  const Placed native(windows + "system32/" + name);
  WriteFileBytes(native.path, kAddress);
  const std::string in_system32 = R"(C:\Windows\System32\)" + name;
  const std::string in_syswow64 = R"(C:\Windows\SysWOW64\)" + name;
  const std::string in_sysnative = R"(C:\Windows\Sysnative\)" + name;

  // Only System32 holds the file: a 32-bit program that let Windows redirect it would find nothing.
  ToolResult result = RunTool({in_system32, "0"});
  EXPECT_EQ(result.out, kAddressText);
  EXPECT_EQ(result.status, 0);
  if (!is_64_bit_windows) return;

  const Placed wow64(windows + "syswow64/" + name);
  WriteFileBytes(wow64.path, kOtherAddress);
  result = RunTool({in_system32, "0"});
  EXPECT_EQ(result.out, kAddressText) << "System32 read as SysWOW64";
  result = RunTool({in_syswow64, "0"});
  EXPECT_EQ(result.out, "11:22:33:44:55:66");
  // Sysnative is the alias for System32 that 64-bit Windows gives 32-bit programs alone.
  const bool is_32_bit_program =
      ReadFileBytes(ToolPath()).find(std::string("PE\0\0\x4C\x01", 6)) != std::string::npos;
  result = RunTool({in_sysnative, "0"});
  EXPECT_EQ(result.out, is_32_bit_program ? kAddressText : NoFile(in_sysnative));
}

// `path` with its drive letter in lower case, which Windows takes as the same drive.
std::string LowerCaseDrive(std::string path) {
  path[0] = static_cast<char>(tolower(static_cast<unsigned char>(path[0])));
  return path;
}

TEST_F(CliNames, WindowsKeepsItsOwnRulesForNames) {
  if (!IsWindowsTool()) GTEST_SKIP() << "these are the rules of Windows names";
  const std::string mac = dir_.Write("mac.bin", AddressFile(kAddress));
  const std::string usage = Usage();
  struct Case {
    const char* what;
    std::string name;
    std::string out;
  };
  const Case cases[] = {
      {"another case", dir_.Path("MAC.BIN"), kAddressText},
      {"a trailing dot", mac + ".", kAddressText},
      {"trailing spaces", mac + "  ", kAddressText},
      {"backslashes", WindowsPath(mac), kAddressText},
      {"dot folders", WindowsPath(dir_.path() + "/./日本/../mac.bin"), kAddressText},
      {"extended-length form", R"(\\?\)" + WindowsPath(mac), kAddressText},
      {"a lower-case drive letter", LowerCaseDrive(WindowsPath(mac)), kAddressText},
      {"a network name of no server", R"(\\nohost\share\mac.bin)",
       NoFile(R"(\\nohost\share\mac.bin)")},
      {"a device", "NUL", TooHigh("16")},
  };
  for (const Case& c : cases) {
    const ToolResult result = RunTool({c.name, "16"});
    EXPECT_EQ(result.out, c.out) << c.what;
  }
}

// What a terminal shows after receiving `text`: its lines, each character overwriting the cell
// under the cursor. Of the escape sequences (ESC [ parameters letter), the cursor's moves to the
// right and left and the erasing of the rest of a line take effect; the others show nothing.
std::string Screen(const std::string& text) {
  std::vector<std::vector<std::string>> lines(1);
  size_t row = 0;
  size_t column = 0;
  for (size_t i = 0; i < text.size();) {
    std::vector<std::string>& line = lines[row];
    if (text[i] == '\x1B' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && !isalpha(static_cast<unsigned char>(text[end]))) ++end;
      if (end == text.size()) break;
      const std::string parameter = text.substr(i + 2, end - i - 2);
      const size_t count = parameter.empty() || parameter[0] == '?' ? 1 : std::stoul(parameter);
      if (text[end] == 'C') column += count;
      if (text[end] == 'D') column = column > count ? column - count : 0;
      if (text[end] == 'K' && line.size() > column) line.resize(column);
      i = end + 1;
    } else if (text[i] == '\r') {
      column = 0;
      ++i;
    } else if (text[i] == '\n') {
      if (++row == lines.size()) lines.emplace_back();
      column = 0;
      ++i;
    } else {
      const auto lead = static_cast<unsigned char>(text[i]);
      const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (line.size() <= column) line.resize(column + 1, " ");
      line[column++] = text.substr(i, length);
      i += length;
    }
  }
  std::string shown;
  for (const std::vector<std::string>& line : lines) {
    for (const std::string& cell : line) shown += cell;
    shown += '\n';
  }
  return shown;
}

// A name of 30,000 UTF-16 units reaches a console whole, although it is written in several pieces.
// (Wine's console shows each unit of a surrogate pair on its own, so the name keeps to U+FFFF; the
// pieces' ends are tested with the unit that finds them.) A console wraps long lines, so line ends
// are left out of the comparison.
TEST_F(CliNames, ATerminalShowsALongNameWhole) {
  std::string missing = dir_.path() + "/";
  for (size_t units = missing.size(); units < 30000; units += 4) missing += "日本Ωμ";
  RunOptions terminal;
  terminal.terminal = true;
  const ToolResult result = RunTool({missing, "16"}, terminal);
  std::string shown;
  for (const char c : Screen(result.out)) {
    if (c != '\n') shown += c;
  }
  EXPECT_NE(shown.find("FILE " + missing + " DON'T EXIST"), std::string::npos)
      << shown.size() << " bytes shown";
  EXPECT_EQ(result.status, 1);
}

TEST_F(CliNames, ATerminalShowsNamesAsTyped) {
  // A console gets every character of a name, including those the ANSI code page lacks; under
  // Wine a terminal is the program's console. (What a console does with blanks may differ: Wine
  // moves the cursor instead.)
  const std::string missing = dir_.Path("日本/Ωμέγα.bin");
  RunOptions terminal;
  terminal.terminal = true;
  const ToolResult result = RunTool({missing, "16"}, terminal);
  EXPECT_NE(Screen(result.out).find("FILE " + missing + " DON'T EXIST\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.status, 1);
}

}  // namespace
