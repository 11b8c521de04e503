// The version block in a section of an ELF file, found and read with positioned reads.
#include "base/elf_version_block.h"

#include <cstdint>

namespace {

constexpr uint64_t kMaxBlockSize = 0xFFFF;  // the block's own length field has 16 bits

}  // namespace

bool ReadElfVersionBlock(ReadAtFunction read_at, void* context, const char* section,
                         VersionBlock* block) {
  uint64_t offset = 0;
  uint64_t section_size = 0;
  if (!FindElfSection(read_at, context, section, &offset, &section_size)) return false;
  if (section_size > kMaxBlockSize) return false;
  const auto size = static_cast<size_t>(section_size);
  block->storage = Allocate<unsigned char>(size);
  if (!block->storage || !read_at(context, offset, block->storage.get(), size)) return false;
  block->bytes = block->storage.get();
  block->size = size;
  return true;
}
