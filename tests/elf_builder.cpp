// ELF builder for tests: the header and section table as this system's own structures.
#include "elf_builder.h"

#include <cstring>

namespace {

// Copies the object's raw bytes, so field layout and byte order are the host's; `T` must be
// trivially copyable.
template <typename T>
void Append(std::string* out, const T& value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Fields not set here stay zero, address and flags included.
ElfSectionHeader Entry(size_t name, uint32_t type, size_t offset, size_t size) {
  ElfSectionHeader entry{};
  entry.sh_name = static_cast<uint32_t>(name);
  entry.sh_type = type;
  entry.sh_offset = static_cast<decltype(entry.sh_offset)>(offset);
  entry.sh_size = static_cast<decltype(entry.sh_size)>(size);
  return entry;
}

}  // namespace

std::string MakeElf(const std::vector<std::pair<std::string, std::string>>& sections) {
  // The names table's own name first, so that the last section's name ends the table.
  std::string names(1, '\0');
  const size_t names_name = names.size();
  names += std::string(".shstrtab") + '\0';
  std::string data;
  std::vector<ElfSectionHeader> table(1, ElfSectionHeader{});
  for (const auto& [name, contents] : sections) {
    // Both offsets are taken before the appends below, so they point where this name and contents
    // will start: after `.text` with "code" (name at 11), the next section has name offset 17 and
    // data 4 bytes further on.
    table.push_back(
        Entry(names.size(), SHT_PROGBITS, sizeof(ElfHeader) + data.size(), contents.size()));
    names += name + '\0';
    data += contents;
  }
  // The names are complete by now, so their size is final; their offset must be taken before they
  // join `data`.
  table.push_back(Entry(names_name, SHT_STRTAB, sizeof(ElfHeader) + data.size(), names.size()));
  data += names;

  ElfHeader header{};
  memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  const uint16_t probe = 1;
  // A little-endian machine stores the 1 in the first byte.
  header.e_ident[EI_DATA] =
      *reinterpret_cast<const unsigned char*>(&probe) == 1 ? ELFDATA2LSB : ELFDATA2MSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(ElfHeader);
  header.e_shoff = static_cast<decltype(header.e_shoff)>(sizeof(ElfHeader) + data.size());
  header.e_shentsize = sizeof(ElfSectionHeader);
  header.e_shnum = static_cast<uint16_t>(table.size());
  // Two given sections make four entries with the null and names ones, so the index is 3.
  header.e_shstrndx = static_cast<uint16_t>(table.size() - 1);

  std::string file;
  Append(&file, header);
  file += data;
  for (const ElfSectionHeader& entry : table) Append(&file, entry);
  return file;
}

bool ReadFromString(void* context, uint64_t offset, void* out, size_t size) {
  const std::string& file = *static_cast<const std::string*>(context);
  // Testing `offset` first keeps the subtraction from wrapping, and no sum is formed that could
  // overflow.
  if (offset > file.size() || size > file.size() - offset) return false;
  memcpy(out, file.data() + offset, size);
  return true;
}
