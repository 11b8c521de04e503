// The version block in its ELF section: the built executable carries exactly the block the build
// writes, with the fixed part every build declares, and the reader takes a section whole or not
// at all.
#include "base/elf_version_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "elf_builder.h"
#include "temp_dir.h"
#include "version_block_writer.h"
#include "version_lookup.h"
#include "version_resource.h"

namespace {

// A version as Windows shows the two 32-bit halves of the fixed part: "1.1.0.0".
std::string VersionText(uint32_t high, uint32_t low) {
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
         std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

// The number that the line of the resource script starting with `keyword` states.
uint32_t ScriptNumber(const std::string& script, const std::string& keyword) {
  const size_t at = script.find("\n" + keyword + " ");
  EXPECT_NE(at, std::string::npos) << keyword << " is not in the resource script";
  if (at == std::string::npos) return 0xFFFFFFFF;
  return static_cast<uint32_t>(strtoul(script.c_str() + at + keyword.size() + 2, nullptr, 0));
}

TEST(ReadElfVersionBlock, ExecutableCarriesTheProductsBlock) {
  std::string executable = ReadFileBytes(ADDRPEEK_BUILT_EXE);
  ASSERT_FALSE(executable.empty()) << "cannot read " << ADDRPEEK_BUILT_EXE;
  VersionBlock block;
  ASSERT_TRUE(ReadElfVersionBlock(ReadFromString, &executable, kVersionSection, &block));
  const std::string bytes(reinterpret_cast<const char*>(block.bytes), block.size);
  EXPECT_EQ(bytes, WriteVersionBlock(ProductVersionResource()));

  // The fixed part, as the Windows resource script declares it: signature, structure version,
  // file and product version as the project states them, the flags mask, the flags, the system,
  // the type and the subtype as the script states them, and no date.
  VersionValue fixed;
  ASSERT_TRUE(FindVersionValue(block.bytes, block.size, nullptr, 0, &fixed));
  ASSERT_FALSE(fixed.is_text);
  ASSERT_EQ(fixed.length, 52U);
  const std::string part(reinterpret_cast<const char*>(fixed.data), fixed.length);
  EXPECT_EQ(FixedField(part, 0), 0xFEEF04BDU);
  EXPECT_EQ(FixedField(part, 1), 0x00010000U);
  EXPECT_EQ(VersionText(FixedField(part, 2), FixedField(part, 3)), ADDRPEEK_VERSION);
  EXPECT_EQ(VersionText(FixedField(part, 4), FixedField(part, 5)), ADDRPEEK_VERSION);
  const std::string script = ReadFileBytes(ADDRPEEK_SOURCE_DIR "/res/version.rc.in");
  ASSERT_FALSE(script.empty());
  const char* const declared[] = {"FILEFLAGSMASK", "FILEFLAGS", "FILEOS", "FILETYPE",
                                  "FILESUBTYPE"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(FixedField(part, 6 + i), ScriptNumber(script, declared[i]));
  }
  EXPECT_EQ(FixedField(part, 11), 0U);
  EXPECT_EQ(FixedField(part, 12), 0U);
}

TEST(ReadElfVersionBlock, TakesTheSectionWholeOrNotAtAll) {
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

    VersionBlock read;
    ASSERT_EQ(ReadElfVersionBlock(ReadFromString, &file, kVersionSection, &read), c.found)
        << c.what;
    if (!c.found) continue;
    ASSERT_EQ(read.size, block.size()) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.bytes), read.size), block) << c.what;
  }
}

}  // namespace
