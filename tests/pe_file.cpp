// PE reader for tests: COFF and optional headers, section table, the names of the imported DLLs,
// and the resource tree down to the first version resource and the first manifest.
#include "pe_file.h"

#include <vector>

namespace {

constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kResourceTypeManifest = 24;
constexpr uint32_t kSubdirectoryFlag = 0x80000000;

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool Has(uint64_t at, uint64_t size) const {
    return at <= bytes_.size() && size <= bytes_.size() - at;
  }
  uint32_t Get(uint64_t at, int size) const {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(bytes_[at + static_cast<uint64_t>(i)]);
    }
    return value;
  }
  std::string Slice(uint64_t at, uint64_t size) const { return bytes_.substr(at, size); }

 private:
  const std::string& bytes_;
};

struct Section {
  uint32_t address;
  uint32_t size;
  uint32_t file_offset;
};

bool ToFileOffset(const std::vector<Section>& sections, uint32_t rva, uint64_t* offset) {
  for (const Section& s : sections) {  // NOLINT(readability-use-anyofallof): it sets `offset` too
    if (rva >= s.address && rva - s.address < s.size) {
      *offset = uint64_t{s.file_offset} + (rva - s.address);
      return true;
    }
  }
  return false;
}

// Follows the entry with `id` (or the first entry when id is 0) of the resource directory at
// `directory`, relative to the resource base. Returns the entry's data field, or 0.
uint32_t FindEntry(const Reader& r, uint64_t base, uint32_t directory, uint32_t id) {
  const uint64_t at = base + directory;
  if (!r.Has(at, 16)) return 0;
  const uint32_t count = r.Get(at + 12, 2) + r.Get(at + 14, 2);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = at + 16 + 8 * uint64_t{i};
    if (!r.Has(entry, 8)) return 0;
    if (id == 0 || r.Get(entry, 4) == id) return r.Get(entry + 4, 4);
  }
  return 0;
}

bool Fail(std::string* error, const char* what) {
  *error = what;
  return false;
}

// Sets `out` to the first resource of `type` (its first name, its first language); leaves it
// empty when there is none. Returns false, with `error` set, for a tree that is not as it should.
bool ReadResource(const Reader& r, const std::vector<Section>& sections, uint64_t base,
                  uint32_t type, std::string* out, std::string* error) {
  uint32_t next = FindEntry(r, base, 0, type);
  if (!(next & kSubdirectoryFlag)) return true;             // no such resource
  next = FindEntry(r, base, next & ~kSubdirectoryFlag, 0);  // its first name
  if (!(next & kSubdirectoryFlag)) return Fail(error, "odd resource tree");
  next = FindEntry(r, base, next & ~kSubdirectoryFlag, 0);  // its first language
  if (next == 0 || (next & kSubdirectoryFlag) || !r.Has(base + next, 8)) {
    return Fail(error, "odd resource tree");
  }
  uint64_t data = 0;
  const uint32_t data_size = r.Get(base + next + 4, 4);
  if (!ToFileOffset(sections, r.Get(base + next, 4), &data) || !r.Has(data, data_size)) {
    return Fail(error, "resource outside the file");
  }
  *out = r.Slice(data, data_size);
  return true;
}

// Appends the DLL name of each descriptor of the import table at `table` (an address in memory).
bool ReadImports(const Reader& r, const std::vector<Section>& sections, uint32_t table,
                 std::vector<std::string>* names, std::string* error) {
  for (uint32_t entry = table;; entry += 20) {
    uint64_t at = 0;
    if (!ToFileOffset(sections, entry, &at) || !r.Has(at, 20)) return Fail(error, "odd imports");
    const uint32_t name = r.Get(at + 12, 4);
    if (name == 0) return true;  // the descriptor of zeros that ends the table
    uint64_t text = 0;
    if (!ToFileOffset(sections, name, &text)) return Fail(error, "import name outside");
    std::string dll;
    for (; r.Has(text, 1) && r.Get(text, 1) != 0; ++text) dll += static_cast<char>(r.Get(text, 1));
    names->push_back(dll);
  }
}

}  // namespace

bool ParsePeFile(const std::string& bytes, PeFile* file, std::string* error) {
  const Reader r(bytes);
  if (!r.Has(0, 64) || bytes.compare(0, 2, "MZ") != 0) return Fail(error, "no MZ header");
  const uint32_t pe = r.Get(0x3C, 4);
  if (!r.Has(pe, 24) || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    return Fail(error, "no PE signature");
  }
  file->machine = static_cast<uint16_t>(r.Get(pe + 4, 2));
  const uint32_t section_count = r.Get(pe + 6, 2);
  file->time_date_stamp = r.Get(pe + 8, 4);
  file->characteristics = static_cast<uint16_t>(r.Get(pe + 22, 2));
  const uint32_t optional_size = r.Get(pe + 20, 2);
  const uint64_t optional = pe + 24;
  if (!r.Has(optional, optional_size) || optional_size < 2) return Fail(error, "short header");
  file->magic = static_cast<uint16_t>(r.Get(optional, 2));
  const uint64_t directories = optional + (file->magic == 0x20B ? 112 : 96);
  if (!r.Has(optional, 72) || !r.Has(directories, 48)) return Fail(error, "short header");
  file->subsystem = static_cast<uint16_t>(r.Get(optional + 68, 2));
  file->dll_characteristics = static_cast<uint16_t>(r.Get(optional + 70, 2));
  file->relocations_size = r.Get(directories + 44, 4);  // directory 5, its size
  const uint32_t import_rva = r.Get(directories + 8, 4);
  const uint32_t resource_rva = r.Get(directories + 16, 4);

  std::vector<Section> sections;
  const uint64_t table = optional + optional_size;
  for (uint32_t i = 0; i < section_count; ++i) {
    const uint64_t at = table + 40 * uint64_t{i};
    if (!r.Has(at, 40)) return Fail(error, "short section table");
    const uint32_t virtual_size = r.Get(at + 8, 4);
    const uint32_t raw_size = r.Get(at + 16, 4);
    sections.push_back(
        {r.Get(at + 12, 4), virtual_size > raw_size ? virtual_size : raw_size, r.Get(at + 20, 4)});
  }
  if (import_rva != 0 && !ReadImports(r, sections, import_rva, &file->imported_dlls, error)) {
    return false;
  }
  if (resource_rva == 0) return true;

  uint64_t base = 0;
  if (!ToFileOffset(sections, resource_rva, &base)) return Fail(error, "resources outside");
  return ReadResource(r, sections, base, kResourceTypeVersion, &file->version_block, error) &&
         ReadResource(r, sections, base, kResourceTypeManifest, &file->manifest, error);
}
