// The file named on the command line: the existence test, the open and the reads, over the
// system's own file services.
#pragma once

#include <cstddef>
#include <cstdint>

// True when `name`, taken literally (no wildcard matching), denotes an existing entry that is not
// a directory; false for a missing or empty name, a directory, or a name that cannot be resolved.
bool IsExistingFile(const char* name);

// What measuring an open input found.
enum class InputSize {
  kKnown,       // the input can seek, and the system reported its size
  kUnseekable,  // a pipe or anything else that is read only forward
  kFailed,      // the system failed to report the size of input that can seek
};

// The input file, open for binary reading and closed when it goes out of scope.
class InputFile {
 public:
  InputFile() : handle_(nullptr) {}
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `name` for reading and asks the system its size. Returns false, leaving nothing open,
  // when it cannot be opened or names a directory.
  bool Open(const char* name);

  // What the open learnt of the size: kKnown with `size` set to the size the system reports,
  // kUnseekable for input that cannot seek, kFailed when the system failed to tell.
  InputSize Size(uint64_t* size) const {
    if (size_kind_ == InputSize::kKnown) *size = size_;
    return size_kind_;
  }

  // Opens `name` for reading only if it is a regular file, and without waiting on whatever else
  // it is (a FIFO without a writer, a device). Returns false, leaving nothing open, otherwise.
  // Linux only: the program's own file, which the Windows program never opens.
  bool OpenRegularFile(const char* name);

  // Moves back to the start, for reading forward. Returns false when the input refuses.
  bool Rewind();

  // Reads `count` bytes at `offset`, whatever the current position. Returns false when fewer
  // could be read, for an error or the end of the input.
  bool ReadAt(uint64_t offset, unsigned char* buffer, size_t count);

  // Reads up to `count` bytes at the current position and moves past them. Returns the number
  // read, 0 at the end of the input, or -1 on an error.
  ptrdiff_t Read(unsigned char* buffer, size_t count);

 private:
  // The open file: a descriptor on POSIX systems, the system's handle on Windows.
  union {
    int descriptor_;
    void* handle_;
  };
  bool open_ = false;
  InputSize size_kind_ = InputSize::kUnseekable;
  uint64_t size_ = 0;
};
