// Minimal ELF files for tests: a header, the given sections and their names, nothing loadable.
#pragma once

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
