// Files on POSIX systems: a name is bytes, used as they are. stat follows links, so a dangling
// link does not exist. The input is read through its descriptor with positioned reads: a run
// needs one open, one fstat and one read, and no stream or heap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit to measure files of 4 GiB");

bool IsExistingFile(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}

InputFile::~InputFile() {
  if (open_) (void)close(descriptor_);  // nothing was written
}

bool InputFile::Open(const char* name) {
  // A terminal named as the file must not become the controlling terminal of a program that
  // leads its own session (a daemon, setsid), whose input could then interrupt it. (O_CLOEXEC
  // would guard nothing, as the tool starts no program, and costs musl a second system call.)
  const int descriptor = open(name, O_RDONLY | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    (void)close(descriptor);
    return false;
  }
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
