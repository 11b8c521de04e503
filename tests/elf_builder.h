// Minimal ELF files for tests, in this system's own class and byte order: a header, the given
// sections and their names, the section table last; nothing loadable.
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using ElfHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ElfSectionHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Shdr, Elf32_Shdr>;

// Returns an ELF file holding `sections` (name, contents) in order after the null section, then
// the section names, whose table entry comes last. The last section's name ends the names.
std::string MakeElf(const std::vector<std::pair<std::string, std::string>>& sections);

// Positioned reads from a file held in a std::string (`context`), for the section lookup.
bool ReadFromString(void* context, uint64_t offset, void* out, size_t size);
