// The version block in a section of an ELF file, found and read through one descriptor with
// positioned reads.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "identity/elf_section.h"
#include "identity/elf_version_block.h"
#include "version_resource.h"

namespace {

constexpr uint64_t kMaxBlockSize = 0xFFFF;  // the block's own length field has 16 bits

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A regular file gives fewer bytes than asked only where it ends, so a short read is a failure.
// An offset past the largest file position arrives negative, which pread refuses.
bool ReadAt(void* context, uint64_t offset, void* out, size_t size) {
  const int fd = *static_cast<const int*>(context);
  ssize_t got = 0;
  do {
    got = pread(fd, out, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got >= 0 && static_cast<size_t>(got) == size;
}

}  // namespace

bool ReadElfVersionBlock(const char* path, VersionBlock* block) {
  const Descriptor file(open(path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return false;
  int fd = file.get();
  uint64_t offset = 0;
  uint64_t section_size = 0;
  if (!FindElfSection(ReadAt, &fd, kVersionSection, &offset, &section_size)) return false;
  if (section_size > kMaxBlockSize) return false;
  const auto size = static_cast<size_t>(section_size);
  block->bytes = Allocate<unsigned char>(size);
  if (!block->bytes || !ReadAt(&fd, offset, block->bytes.get(), size)) return false;
  block->size = size;
  return true;
}
