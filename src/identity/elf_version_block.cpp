// The version block in a section of an ELF file, found and read through the input file service
// with positioned reads.
#include "identity/elf_version_block.h"

#include <cstdint>

#include "identity/elf_section.h"
#include "version_resource.h"

namespace {

constexpr uint64_t kMaxBlockSize = 0xFFFF;  // the block's own length field has 16 bits

// A short read is a failure: the file ends before what its headers describe.
bool ReadAt(void* context, uint64_t offset, void* out, size_t size) {
  return static_cast<InputFile*>(context)->ReadAt(offset, static_cast<unsigned char*>(out), size);
}

}  // namespace

bool ReadElfVersionBlock(InputFile* file, VersionBlock* block) {
  uint64_t offset = 0;
  uint64_t section_size = 0;
  if (!FindElfSection(ReadAt, file, kVersionSection, &offset, &section_size)) return false;
  if (section_size > kMaxBlockSize) return false;
  const auto size = static_cast<size_t>(section_size);
  block->storage = Allocate<unsigned char>(size);
  if (!block->storage || !ReadAt(file, offset, block->storage.get(), size)) return false;
  block->bytes = block->storage.get();
  block->size = size;
  return true;
}
