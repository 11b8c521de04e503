// The version block in its ELF section: the built executable carries exactly the block the build
// writes, with the fixed part every build declares, and the reader takes a section whole or not
// at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "elf_builder.h"
#include "identity/elf_section.h"
#include "identity/elf_version_block.h"
#include "identity/version_block.h"
#include "temp_dir.h"
#include "version_block_writer.h"
#include "version_resource.h"

namespace {

std::string Le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// The number that the line of the resource script starting with `keyword` states.
uint32_t ScriptNumber(const std::string& script, const std::string& keyword) {
  const size_t at = script.find("\n" + keyword + " ");
  EXPECT_NE(at, std::string::npos) << keyword << " is not in the resource script";
  if (at == std::string::npos) return 0xFFFFFFFF;
  return static_cast<uint32_t>(strtoul(script.c_str() + at + keyword.size() + 2, nullptr, 0));
}

TEST(VersionSection, ExecutableCarriesTheProductsBlock) {
  std::string executable = ReadFileBytes(ADDRPEEK_BUILT_EXE);
  ASSERT_FALSE(executable.empty()) << "cannot read " << ADDRPEEK_BUILT_EXE;
  uint64_t offset = 0;
  uint64_t size = 0;
  ASSERT_TRUE(FindElfSection(ReadFromString, &executable, kVersionSection, &offset, &size));
  ASSERT_LE(offset + size, executable.size());
  const std::string block =
      executable.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
  EXPECT_EQ(block, WriteVersionBlock(ProductVersionResource()));

  // The fixed part, as the Windows resource script declares it: signature, structure version,
  // file and product version from the project version, then the flags mask, the flags, the
  // system, the type and the subtype that the script states, and no date.
  const std::string script = ReadFileBytes(ADDRPEEK_SOURCE_DIR "/res/version.rc.in");
  ASSERT_FALSE(script.empty());
  unsigned numbers[4] = {};
  ASSERT_EQ(
      sscanf(ADDRPEEK_VERSION, "%u.%u.%u.%u", &numbers[0], &numbers[1], &numbers[2], &numbers[3]),
      4);
  const uint32_t high = numbers[0] << 16 | numbers[1];
  const uint32_t low = numbers[2] << 16 | numbers[3];
  std::string expected;
  for (const uint32_t field :
       {0xFEEF04BDu, 0x00010000u, high, low, high, low, ScriptNumber(script, "FILEFLAGSMASK"),
        ScriptNumber(script, "FILEFLAGS"), ScriptNumber(script, "FILEOS"),
        ScriptNumber(script, "FILETYPE"), ScriptNumber(script, "FILESUBTYPE"), 0u, 0u}) {
    expected += Le32(field);
  }
  VersionValue fixed;
  ASSERT_TRUE(FindVersionValue(reinterpret_cast<const unsigned char*>(block.data()), block.size(),
                               nullptr, 0, &fixed));
  EXPECT_FALSE(fixed.is_text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fixed.data), fixed.length), expected);
}

TEST(VersionSection, ReaderTakesTheSectionWholeOrNotAtAll) {
  TempDir dir;
  struct Case {
    const char* what;
    size_t block_size;
    size_t size_past_the_file;  // when not 0, the section is stated to end this far past the file
    bool found;
    const char* section = kVersionSection;
  };
  const Case cases[] = {
      {"a small block", 100, 0, true},
      {"a block longer than 4 KiB", 5000, 0, true},
      {"the longest block", 0xFFFF, 0, true},
      {"a block longer than its length field can say", 0x10000, 0, false},
      // At the end of the file a positioned read returns nothing: the reader must stop there.
      {"a section that runs past the end of the file", 100, 1, false},
      {"a section that runs far past the end of the file", 100, 4096, false},
      {"no version section", 100, 0, false, ".other"},
  };
  for (const Case& c : cases) {
    std::string block(c.block_size, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + 1);
    std::string file = MakeElf({{".text", "code"}, {c.section, block}});
    ElfHeader header;
    memcpy(&header, file.data(), sizeof header);
    const size_t entry_at = header.e_shoff + 2 * sizeof(ElfSectionHeader);
    ElfSectionHeader entry;
    memcpy(&entry, file.data() + entry_at, sizeof entry);
    if (c.size_past_the_file > 0)
      entry.sh_size = file.size() - entry.sh_offset + c.size_past_the_file;
    memcpy(&file[entry_at], &entry, sizeof entry);
    const std::string path = dir.Write("program", file);

    InputFile program;
    ASSERT_TRUE(program.Open(path.c_str())) << c.what;
    VersionBlock read;
    ASSERT_EQ(ReadElfVersionBlock(&program, &read), c.found) << c.what;
    if (!c.found) continue;
    ASSERT_EQ(read.size, block.size()) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.bytes), read.size), block) << c.what;
  }
}

}  // namespace
