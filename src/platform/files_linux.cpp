// Files on Linux: a name is bytes, used as they are. stat follows links, so a dangling link does
// not exist. The input is read through its descriptor with positioned reads: a run needs one
// open, one fstat and one read, and no stream or heap.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/files.h"

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit to measure files of 4 GiB");

namespace {

#ifdef SYS_fstat64
// On 32-bit x86 and ARM the C library asks for metadata with statx first, and takes the older
// calls only where the kernel lacks statx. Some container policies refuse calls they do not know
// with an error of their choosing instead (EPERM, EACCES, EIO, EINVAL...), which would make every
// file look missing; so after any failure the older call is made directly. What the name itself
// causes (ENOENT, ENOTDIR, ELOOP, a folder that refuses search) it reports again. It fills the
// kernel's struct stat64, whose mode and size are all the tool needs: its 64-bit fields take the
// target's own alignment, as the kernel's do (the size at byte 44 on x86, 48 on ARM).
struct KernelStat64 {
  uint64_t device;
  uint32_t padding;
  uint32_t truncated_inode;
  uint32_t mode;
  uint32_t links;
  uint32_t user;
  uint32_t group;
  uint64_t special_device;
  uint32_t padding_after_special_device;
  int64_t size;
  unsigned char rest[64];  // block size and count, times, the whole inode number
};

// Sets the mode and size of `info` from what the older call gave, when it succeeded.
bool FromKernel(long result, const KernelStat64& kernel, struct stat* info) {
  if (result != 0) return false;
  info->st_mode = kernel.mode;
  info->st_size = kernel.size;
  return true;
}
#endif

// The mode and size of the entry `name` names; false when there is none.
bool NameStat(const char* name, struct stat* info) {
#ifdef SYS_fstat64
  if (stat(name, info) == 0) return true;
  KernelStat64 kernel;
  return FromKernel(syscall(SYS_stat64, name, &kernel), kernel, info);
#else
  return stat(name, info) == 0;
#endif
}

// The mode and size of the open `descriptor`; false when the system cannot tell.
bool DescriptorStat(int descriptor, struct stat* info) {
#ifdef SYS_fstat64
  if (fstat(descriptor, info) == 0) return true;
  KernelStat64 kernel;
  return FromKernel(syscall(SYS_fstat64, descriptor, &kernel), kernel, info);
#else
  return fstat(descriptor, info) == 0;
#endif
}

// Opens `name` with `flags` for reading and sets `info`. Returns the descriptor, or -1, leaving
// nothing open, when it cannot be opened or names a directory.
int OpenForReading(const char* name, int flags, struct stat* info) {
  const int descriptor = open(name, O_RDONLY | flags);
  if (descriptor < 0) return -1;
  if (!DescriptorStat(descriptor, info) || S_ISDIR(info->st_mode)) {
    (void)close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

bool IsExistingFile(const char* name) {
  struct stat info;
  if (!NameStat(name, &info)) return false;
  return !S_ISDIR(info.st_mode);
}

InputFile::~InputFile() {
  if (open_) (void)close(descriptor_);  // nothing was written
}

bool InputFile::Open(const char* name) {
  // A terminal named as the file must not become the controlling terminal of a program that
  // leads its own session (a daemon, setsid), whose input could then interrupt it. (O_CLOEXEC
  // would guard nothing, as the tool starts no program, and costs musl a second system call.)
  struct stat info;
  const int descriptor = OpenForReading(name, O_NOCTTY, &info);
  if (descriptor < 0) return false;
  descriptor_ = descriptor;
  open_ = true;
  if (S_ISREG(info.st_mode)) {
    size_kind_ = InputSize::kKnown;
    size_ = static_cast<uint64_t>(info.st_size);
    return true;
  }
  // Devices report their size only to a seek to the end (a disk), or none at all (a pipe).
  const off_t end = lseek(descriptor, 0, SEEK_END);
  if (end >= 0) {
    size_kind_ = InputSize::kKnown;
    size_ = static_cast<uint64_t>(end);
  }
  return true;
}

bool InputFile::OpenRegularFile(const char* name) {
  // Without waiting: a FIFO with no writer, or a device that would block, opens at once and is
  // refused.
  struct stat info;
  const int descriptor = OpenForReading(name, O_NOCTTY | O_NONBLOCK, &info);
  if (descriptor < 0) return false;
  if (!S_ISREG(info.st_mode)) {
    (void)close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  open_ = true;
  size_kind_ = InputSize::kKnown;
  size_ = static_cast<uint64_t>(info.st_size);
  return true;
}

bool InputFile::Rewind() {
  return lseek(descriptor_, 0, SEEK_SET) == 0;
}

bool InputFile::ReadAt(uint64_t offset, unsigned char* buffer, size_t count) {
  // Some files of /sys and of devices hand over less than asked: ask for the rest, as a C
  // stream would, until the end.
  size_t got = 0;
  while (got < count) {
    const ssize_t read =
        pread(descriptor_, buffer + got, count - got, static_cast<off_t>(offset + got));
    if (read <= 0) return false;
    got += static_cast<size_t>(read);
  }
  return true;
}

ptrdiff_t InputFile::Read(unsigned char* buffer, size_t count) {
  return read(descriptor_, buffer, count);
}
