// ELF section lookup on files in memory: whole names only, and headers and tables that lie.
#include "base/elf_section.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "elf_builder.h"

namespace {

// Returns the contents of section `name`, or "<none>" when the lookup fails.
std::string Section(std::string file, const char* name) {
  uint64_t offset = 0;
  uint64_t size = 0;
  if (!FindElfSection(ReadFromString, &file, name, &offset, &size)) return "<none>";
  if (offset > file.size() || size > file.size() - offset) return "<outside the file>";
  return file.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
}

TEST(FindElfSection, FindsASectionByItsWholeName) {
  const std::string file =
      MakeElf({{".text", "code"}, {".addrpeek.versionx", "other"}, {".addrpeek.version", "block"}});
  EXPECT_EQ(Section(file, ".addrpeek.version"), "block");  // its name ends the names table
  EXPECT_EQ(Section(file, ".addrpeek.versionx"), "other");
  EXPECT_EQ(Section(file, ".text"), "code");
  EXPECT_EQ(Section(file, ".addrpeek"), "<none>");
  EXPECT_EQ(Section(file, ".missing"), "<none>");
  EXPECT_EQ(Section(MakeElf({{".addrpeek.versionx", "other"}}), ".addrpeek.version"), "<none>");
}

TEST(FindElfSection, RefusesFilesThatAreNotWhatTheyClaim) {
  const std::string good = MakeElf({{".text", "code"}, {".addrpeek.version", "block"}});
  ASSERT_EQ(Section(good, ".addrpeek.version"), "block");

  // The section table comes last, so every shorter file has lost part of it.
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(Section(good.substr(0, length), ".addrpeek.version"), "<none>") << length;
  }

  ElfHeader header;
  memcpy(&header, good.data(), sizeof header);
  const size_t names_entry = header.e_shoff + 3 * sizeof(ElfSectionHeader);
  const size_t block_entry = header.e_shoff + 2 * sizeof(ElfSectionHeader);
  ElfSectionHeader names;
  memcpy(&names, good.data() + names_entry, sizeof names);
  const auto names_size = static_cast<uint32_t>(names.sh_size);
  struct Corruption {
    const char* what;
    std::function<void(ElfHeader*)> header;
    size_t entry;  // the section table entry to change instead, when `section` is set
    std::function<void(ElfSectionHeader*)> section;
  };
  const Corruption corruptions[] = {
      {"magic", [](ElfHeader* h) { h->e_ident[EI_MAG1] = 'X'; }, 0, nullptr},
      {"the other class",
       [](ElfHeader* h) {
         h->e_ident[EI_CLASS] = h->e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
       },
       0, nullptr},
      {"the other byte order",
       [](ElfHeader* h) {
         h->e_ident[EI_DATA] = h->e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
       },
       0, nullptr},
      {"entries smaller than a section header", [](ElfHeader* h) { --h->e_shentsize; }, 0, nullptr},
      {"entries larger than a section header", [](ElfHeader* h) { h->e_shentsize += 8; }, 0,
       nullptr},
      {"no sections", [](ElfHeader* h) { h->e_shnum = 0; }, 0, nullptr},
      {"names index just past the table", [](ElfHeader* h) { h->e_shstrndx = h->e_shnum; }, 0,
       nullptr},
      {"table past the end", [&](ElfHeader* h) { h->e_shoff += 1; }, 0, nullptr},
      {"table offset wrapping", [](ElfHeader* h) { h->e_shoff = ~decltype(h->e_shoff){0} - 16; }, 0,
       nullptr},
      {"names without contents", nullptr, names_entry,
       [](ElfSectionHeader* s) { s->sh_type = SHT_NOBITS; }},
      {"empty names", nullptr, names_entry, [](ElfSectionHeader* s) { s->sh_size = 0; }},
      {"names past the end", nullptr, names_entry,
       [](ElfSectionHeader* s) { s->sh_offset += 1 << 16; }},
      {"name offset past the names", nullptr, block_entry,
       [](ElfSectionHeader* s) { s->sh_name = 0xFFFFFFF0; }},
      // A name that starts inside the names and would run past their end.
      {"name running past the names", nullptr, block_entry,
       [&](ElfSectionHeader* s) { s->sh_name = names_size - 3; }},
      {"section without contents", nullptr, block_entry,
       [](ElfSectionHeader* s) { s->sh_type = SHT_NOBITS; }},
  };
  for (const Corruption& c : corruptions) {
    std::string file = good;
    if (c.header) {
      ElfHeader changed = header;
      c.header(&changed);
      memcpy(file.data(), &changed, sizeof changed);
    } else {
      ElfSectionHeader entry;
      memcpy(&entry, file.data() + c.entry, sizeof entry);
      c.section(&entry);
      memcpy(&file[c.entry], &entry, sizeof entry);
    }
    EXPECT_EQ(Section(file, ".addrpeek.version"), "<none>") << c.what;
  }
}

TEST(FindElfSection, LooksNoFurtherThanAReasonableNamesTable) {
  // Names of more than 64 KiB are not read at all: the file is refused, not searched.
  const std::string long_name(size_t{64} * 1024, 'n');
  EXPECT_EQ(
      Section(MakeElf({{".addrpeek.version", "block"}, {long_name, ""}}), ".addrpeek.version"),
      "<none>");
  // The names hold a zero, ".shstrtab" and a zero, and each section's name and a zero: with a
  // name of 65506 characters they take exactly 64 KiB, the most that is read.
  const size_t fill_to_cap = size_t{64} * 1024 - 1 - 10 - sizeof(".addrpeek.version") - 1;
  EXPECT_EQ(Section(MakeElf({{".addrpeek.version", "block"}, {std::string(fill_to_cap, 'n'), ""}}),
                    ".addrpeek.version"),
            "block");
  EXPECT_EQ(
      Section(MakeElf({{".addrpeek.version", "block"}, {std::string(fill_to_cap + 1, 'n'), ""}}),
              ".addrpeek.version"),
      "<none>");
}

}  // namespace
