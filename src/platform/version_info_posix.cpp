// Version information on ELF systems: the block is stored in a section of the executable file
// and found with a few positioned reads.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/elf_section.h"
#include "platform/version_block.h"
#include "platform/version_info.h"

namespace {

// Getting the size locates the section and hands its file offset back as the handle, so the later
// read goes straight there without parsing ELF again. The size returned is twice the section's,
// and the read halves it. Queries are given no size: they trust the root length, so the buffer
// must first have passed GetVersionInfo.
constexpr char kSectionName[] = ADDRPEEK_VERSION_SECTION;
constexpr uint64_t kMinBlockSize = 6;
constexpr uint64_t kMaxBlockSize = 0xFFFF;  // the block's own length field has 16 bits

class FileDescriptor {
 public:
  explicit FileDescriptor(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Succeeds only once all `size` bytes have arrived: a short read resumes where it stopped, and end
// of file is a failure. `context` points to an int descriptor.
bool ReadAt(void* context, uint64_t offset, void* out, size_t size) {
  const int fd = *static_cast<const int*>(context);
  char* bytes = static_cast<char*>(out);
  size_t done = 0;
  while (done < size) {
    const uint64_t at = offset + done;
    // Rejects a sum that wrapped past 64 bits, or one that would turn negative as off_t.
    if (at < offset || at > static_cast<uint64_t>(INT64_MAX)) return false;
    const ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Little-endian whatever the host: bytes 34 02 give 0x0234.
uint16_t RootLength(const void* buffer) {
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

uint32_t GetVersionInfoSize(const char* path, uint64_t* handle) {
  *handle = 0;
  FileDescriptor file(path);
  if (file.get() < 0) return 0;
  int fd = file.get();
  uint64_t offset = 0;
  uint64_t size = 0;
  if (!FindElfSection(ReadAt, &fd, kSectionName, &offset, &size)) return 0;
  if (size < kMinBlockSize || size > kMaxBlockSize) return 0;
  *handle = offset;
  // The second half is where lookups put text values converted to single-byte characters.
  return static_cast<uint32_t>(size * 2);
}

bool GetVersionInfo(const char* path, uint64_t handle, uint32_t size, void* buffer) {
  FileDescriptor file(path);
  if (file.get() < 0) return false;
  int fd = file.get();
  // For a size of 1000, 500 bytes are read and the upper 500 stay free for converted text.
  const uint32_t block_size = size / 2;
  if (block_size < kMinBlockSize || !ReadAt(&fd, handle, buffer, block_size)) return false;
  const uint16_t root_length = RootLength(buffer);
  // The section may be longer than the block but not shorter, which keeps twice the root length
  // within `size` for queries.
  return root_length >= kMinBlockSize && root_length <= block_size;
}

bool QueryVersionValue(void* buffer, const char* key, const char** value, uint32_t* length) {
  return QueryVersionBlock(static_cast<unsigned char*>(buffer), size_t{RootLength(buffer)} * 2, key,
                           value, length);
}
