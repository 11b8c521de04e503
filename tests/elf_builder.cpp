// ELF builder for tests: writes the fields the section lookup reads and zeros elsewhere.
#include "elf_builder.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kTypeProgBits = 1;
constexpr uint32_t kTypeStrTab = 3;

class Writer {
 public:
  explicit Writer(ElfLayout layout) : layout_(layout) {}
  void Put(uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      const size_t shift = 8 * (layout_.big_endian ? size - 1 - i : i);
      out_ += static_cast<char>((value >> shift) & 0xFF);
    }
  }
  void PutAddress(uint64_t value) { Put(value, layout_.is64 ? 8 : 4); }
  std::string& out() { return out_; }

 private:
  ElfLayout layout_;
  std::string out_;
};

}  // namespace

std::string MakeElf(const std::vector<std::pair<std::string, std::string>>& sections,
                    ElfLayout layout) {
  const size_t header_size = layout.is64 ? 64 : 52;
  const size_t entry_size = layout.is64 ? 64 : 40;

  std::string names(1, '\0');
  std::vector<uint32_t> name_offsets;
  std::vector<uint64_t> data_offsets;
  std::string data;
  for (const auto& section : sections) {
    name_offsets.push_back(static_cast<uint32_t>(names.size()));
    names += section.first + '\0';
    data_offsets.push_back(header_size + data.size());
    data += section.second;
  }
  const uint32_t names_name = static_cast<uint32_t>(names.size());
  names += std::string(".shstrtab") + '\0';
  const uint64_t names_offset = header_size + data.size();
  data += names;
  const uint64_t table_offset = header_size + data.size();
  const size_t count = sections.size() + 2;

  Writer w(layout);
  w.out() = std::string(
      "\x7f"
      "ELF",
      4);
  w.out() += static_cast<char>(layout.is64 ? 2 : 1);
  w.out() += static_cast<char>(layout.big_endian ? 2 : 1);
  w.out() += '\x01';
  w.out() += std::string(9, '\0');
  w.Put(2, 2);      // type: executable
  w.Put(0x3E, 2);   // machine
  w.Put(1, 4);      // version
  w.PutAddress(0);  // entry
  w.PutAddress(0);  // program headers
  w.PutAddress(table_offset);
  w.Put(0, 4);  // flags
  w.Put(header_size, 2);
  w.Put(0, 2);  // program header entry size
  w.Put(0, 2);  // program header count
  w.Put(entry_size, 2);
  w.Put(count, 2);
  w.Put(count - 1, 2);  // the names come last
  w.out() += data;

  const auto put_entry = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    const size_t start = w.out().size();
    w.Put(name, 4);
    w.Put(type, 4);
    w.PutAddress(0);  // flags
    w.PutAddress(0);  // address
    w.PutAddress(offset);
    w.PutAddress(size);
    w.out().resize(start + entry_size, '\0');
  };
  put_entry(0, 0, 0, 0);
  for (size_t i = 0; i < sections.size(); ++i) {
    put_entry(name_offsets[i], kTypeProgBits, data_offsets[i], sections[i].second.size());
  }
  put_entry(names_name, kTypeStrTab, names_offset, names.size());
  return w.out();
}

bool ReadFromString(void* context, uint64_t offset, void* out, size_t size) {
  const std::string& file = *static_cast<const std::string*>(context);
  if (offset > file.size() || size > file.size() - offset) return false;
  memcpy(out, file.data() + offset, size);
  return true;
}
