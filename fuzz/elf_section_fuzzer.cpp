// Fuzzer for the ELF section lookup on arbitrary file contents, read through the same positioned
// reads as a real file; the sanitizers catch any read or write outside what was read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/elf_section.h"
#include "version_resource.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
};

bool ReadAt(void* context, uint64_t offset, void* out, size_t size) {
  const Input& input = *static_cast<const Input*>(context);
  if (offset > input.size || size > input.size - offset) return false;
  memcpy(out, input.data + offset, size);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input{data, size};
  uint64_t offset = 0;
  uint64_t section_size = 0;
  (void)FindElfSection(ReadAt, &input, kVersionSection, &offset, &section_size);
  return 0;
}
