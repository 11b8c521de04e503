// ELF section lookup on files in memory: each layout, and headers and tables that lie.
#include "platform/elf_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "elf_builder.h"

namespace {

// Returns the contents of section `name`, or "<none>" when the lookup fails.
std::string Section(std::string file, const char* name) {
  uint64_t offset = 0;
  uint64_t size = 0;
  if (!FindElfSection(ReadFromString, &file, name, &offset, &size)) return "<none>";
  if (offset > file.size() || size > file.size() - offset) return "<outside the file>";
  return file.substr(offset, size);
}

void Patch(std::string* file, size_t at, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) (*file)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

const std::vector<std::pair<std::string, std::string>> kSections = {
    {".text", "code"}, {".addrpeek.version", "block"}, {".addrpeek.versionx", "other"}};

TEST(FindElfSection, FindsTheNamedSectionInEveryLayout) {
  for (const ElfLayout layout : {ElfLayout{true, false}, ElfLayout{true, true},
                                 ElfLayout{false, false}, ElfLayout{false, true}}) {
    const std::string file = MakeElf(kSections, layout);
    EXPECT_EQ(Section(file, ".addrpeek.version"), "block") << layout.is64 << layout.big_endian;
    EXPECT_EQ(Section(file, ".addrpeek"), "<none>");
    EXPECT_EQ(Section(file, ".missing"), "<none>");
  }
}

TEST(FindElfSection, RefusesFilesThatAreNotWhatTheyClaim) {
  const std::string good = MakeElf(kSections);
  const uint64_t table_offset = good.size() - 5 * 64;

  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(Section(good.substr(0, length), ".addrpeek.version"), "<none>") << length;
  }

  struct Corruption {
    const char* what;
    size_t at;
    uint64_t value;
    size_t size;
  };
  const Corruption corruptions[] = {
      {"magic", 1, 'X', 1},
      {"class", 4, 3, 1},
      {"byte order", 5, 0, 1},
      {"table offset past the end", 0x28, good.size(), 8},
      {"table offset wrapping", 0x28, ~uint64_t{0} - 16, 8},
      {"entry size too small", 0x3A, 16, 2},
      {"no sections", 0x3C, 0, 2},
      {"huge section count", 0x3C, 0xFFFF, 2},
      {"name table index out of range", 0x3E, 5, 2},
      {"name table past the end", table_offset + 4 * 64 + 0x18, good.size(), 8},
      {"name table huge", table_offset + 4 * 64 + 0x20, ~uint64_t{0}, 8},
      {"name offset past the names", table_offset + 2 * 64, 0xFFFFFFFF, 4},
      {"section without contents", table_offset + 2 * 64 + 4, 8, 4},
  };
  for (const Corruption& c : corruptions) {
    std::string file = good;
    Patch(&file, c.at, c.value, c.size);
    EXPECT_EQ(Section(file, ".addrpeek.version"), "<none>") << c.what;
  }
}

}  // namespace
