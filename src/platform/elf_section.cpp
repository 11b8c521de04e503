// ELF section lookup: header, section table and section names, each read once and bounds-checked.
#include "platform/elf_section.h"

#include <cstring>

namespace {

// Finds a section by name in three steps: the file header locates the section table, one table
// entry locates the name strings, and a scan of the table compares names. All input comes through
// the caller's read_at, and ReadField decodes it in the byte order the header states. The outputs
// are set only on a match; a failed read or check returns false.
constexpr unsigned char kMagic[] = {0x7F, 'E', 'L', 'F'};
constexpr unsigned char kClass32 = 1;
constexpr unsigned char kClass64 = 2;
constexpr unsigned char kDataLittle = 1;
constexpr unsigned char kDataBig = 2;
constexpr uint32_t kSectionNoBits = 8;
// Real executables have a few dozen sections with short names: the table and the names are read
// into fixed buffers, and a file that needs more is not looked into.
constexpr uint64_t kMaxTableSize = uint64_t{16} * 1024;
constexpr uint64_t kMaxNamesSize = uint64_t{8} * 1024;

struct Layout {
  bool is64;
  bool big_endian;
};

// Takes the most significant byte first: little-endian bytes 34 12 are read from p[1] down to p[0]
// and give 0x1234. A size above 8 would shift the high bytes out.
uint64_t ReadField(const unsigned char* p, size_t size, bool big_endian) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    const size_t at = big_endian ? i : size - 1 - i;
    value = (value << 8) | p[at];
  }
  return value;
}

uint32_t ReadName(const unsigned char* entry, const Layout& layout) {
  return static_cast<uint32_t>(ReadField(entry, 4, layout.big_endian));
}

struct SectionHeader {
  uint32_t name;
  uint32_t type;
  uint64_t offset;
  uint64_t size;
};

SectionHeader ReadSectionHeader(const unsigned char* p, const Layout& layout) {
  SectionHeader header;
  header.name = static_cast<uint32_t>(ReadField(p, 4, layout.big_endian));
  header.type = static_cast<uint32_t>(ReadField(p + 4, 4, layout.big_endian));
  if (layout.is64) {
    header.offset = ReadField(p + 0x18, 8, layout.big_endian);
    header.size = ReadField(p + 0x20, 8, layout.big_endian);
  } else {
    header.offset = ReadField(p + 0x10, 4, layout.big_endian);
    header.size = ReadField(p + 0x14, 4, layout.big_endian);
  }
  return header;
}

}  // namespace

bool FindElfSection(ReadAtFunction read_at, void* context, const char* name, uint64_t* offset,
                    uint64_t* size) {
  unsigned char header[64];
  if (!read_at(context, 0, header, 52)) return false;  // 52: the smaller, 32-bit header
  if (memcmp(header, kMagic, sizeof kMagic) != 0) return false;
  if (header[4] != kClass32 && header[4] != kClass64) return false;
  if (header[5] != kDataLittle && header[5] != kDataBig) return false;
  const Layout layout{header[4] == kClass64, header[5] == kDataBig};
  // The last 12 bytes exist only in the 64-bit header, so a 32-bit file is not required to have
  // them.
  if (layout.is64 && !read_at(context, 52, header + 52, 12)) return false;

  const bool big = layout.big_endian;
  const uint64_t table_offset =
      layout.is64 ? ReadField(header + 0x28, 8, big) : ReadField(header + 0x20, 4, big);
  const size_t counts = layout.is64 ? 0x3A : 0x2E;
  const uint64_t entry_size = ReadField(header + counts, 2, big);
  const uint64_t count = ReadField(header + counts + 2, 2, big);
  const uint64_t names_index = ReadField(header + counts + 4, 2, big);
  const uint64_t min_entry_size = layout.is64 ? 0x28 : 0x18;

  // The minimum ends just after the size field, the last that ReadSectionHeader takes, so decoding
  // stays inside an entry. Larger entries are accepted, since the file's own size is the stride.
  if (entry_size < min_entry_size || count == 0 || names_index >= count) return false;
  const uint64_t table_size = entry_size * count;
  if (table_size > kMaxTableSize) return false;
  unsigned char table[kMaxTableSize];
  if (!read_at(context, table_offset, table, table_size)) return false;

  const SectionHeader names_header = ReadSectionHeader(table + names_index * entry_size, layout);
  // A section of this type occupies no bytes in the file, so its offset leads to no names.
  if (names_header.type == kSectionNoBits || names_header.size == 0 ||
      names_header.size > kMaxNamesSize) {
    return false;
  }
  unsigned char names[kMaxNamesSize];
  if (!read_at(context, names_header.offset, names, names_header.size)) return false;

  // Sections added after linking sit near the end of the table.
  const size_t name_size = strlen(name) + 1;
  for (uint64_t i = count; i-- > 0;) {
    const unsigned char* entry = table + i * entry_size;
    const uint32_t name_offset = ReadName(entry, layout);
    // The first test keeps the subtraction from wrapping. As name_size counts the zero, the
    // comparison stays inside the names and ".data" does not match ".data1".
    if (name_offset >= names_header.size || names_header.size - name_offset < name_size) continue;
    if (memcmp(names + name_offset, name, name_size) != 0) continue;
    const SectionHeader section = ReadSectionHeader(entry, layout);
    if (section.type == kSectionNoBits) return false;
    *offset = section.offset;
    *size = section.size;
    return true;
  }
  return false;
}
