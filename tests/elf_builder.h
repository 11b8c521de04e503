// Minimal ELF files for tests: a header, the given sections and their names, nothing loadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ElfLayout {
  bool is64 = true;
  bool big_endian = false;
};

// Returns an ELF file holding `sections` (name, contents) in order after the null section,
// followed by the section-name table; the section header table comes last.
std::string MakeElf(const std::vector<std::pair<std::string, std::string>>& sections,
                    ElfLayout layout = {});

// Positioned reads from a file held in a std::string (`context`), for the section lookup.
bool ReadFromString(void* context, uint64_t offset, void* out, size_t size);
