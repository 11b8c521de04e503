// ELF section lookup: header, section table and section names, each read once and bounds-checked.
#include "base/elf_section.h"

#include <elf.h>

#include <cstring>
#include <type_traits>

#include "base/heap.h"

namespace {

constexpr bool k64 = sizeof(void*) == 8;
using Header = std::conditional_t<k64, Elf64_Ehdr, Elf32_Ehdr>;
using Section = std::conditional_t<k64, Elf64_Shdr, Elf32_Shdr>;
constexpr unsigned char kClass = k64 ? ELFCLASS64 : ELFCLASS32;
// The names of a real executable's sections take a few hundred bytes.
constexpr uint64_t kMaxNamesSize = uint64_t{64} * 1024;

unsigned char NativeByteOrder() {
  const uint16_t probe = 1;
  unsigned char first = 0;
  memcpy(&first, &probe, 1);
  return first == 1 ? ELFDATA2LSB : ELFDATA2MSB;
}

}  // namespace

bool FindElfSection(ReadAtFunction read_at, void* context, const char* name, uint64_t* offset,
                    uint64_t* size) {
  Header header;
  if (!read_at(context, 0, &header, sizeof header)) return false;
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kClass ||
      header.e_ident[EI_DATA] != NativeByteOrder()) {
    return false;
  }
  // No sections at all (or more than the header can count) leaves no names index inside the table.
  if (header.e_shentsize != sizeof(Section) || header.e_shstrndx >= header.e_shnum) return false;

  const size_t count = header.e_shnum;
  const HeapPtr<Section> table = Allocate<Section>(count);
  if (!table || !read_at(context, header.e_shoff, table.get(), count * sizeof(Section))) {
    return false;
  }
  const Section* sections = table.get();
  const Section& names_section = sections[header.e_shstrndx];
  // Empty names name nothing: the search below finds no name in them.
  if (names_section.sh_type == SHT_NOBITS || names_section.sh_size > kMaxNamesSize) return false;
  const auto names_size = static_cast<size_t>(names_section.sh_size);
  const HeapPtr<char> names = Allocate<char>(names_size);
  if (!names || !read_at(context, names_section.sh_offset, names.get(), names_size)) return false;

  // Sections added after linking come last in the table.
  const size_t name_size = strlen(name) + 1;
  for (size_t i = count; i-- > 0;) {
    const Section& section = sections[i];
    if (section.sh_name >= names_size || names_size - section.sh_name < name_size) continue;
    if (memcmp(names.get() + section.sh_name, name, name_size) != 0) continue;
    if (section.sh_type == SHT_NOBITS) return false;
    *offset = section.sh_offset;
    *size = section.sh_size;
    return true;
  }
  return false;
}
