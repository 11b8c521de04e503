// Files on Windows: the name goes to the system's UTF-16 calls as it was typed, in the form that
// the system opens at any length. An attribute query, unlike a directory search, never matches
// wildcard characters as a pattern.
#include <windows.h>

#include <cstdio>

#include "extended_path.h"
#include "platform/files.h"
#include "platform/utf16_win32.h"
#include "wtf8.h"

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit to measure files of 4 GiB");

namespace {

// The UTF-16 name to hand the system: the extended-length form of its full path where that names
// the same thing, the name as typed elsewhere. Null when memory runs out.
HeapPtr<char16_t> SystemName(const char* name) {
  HeapPtr<char16_t> typed = DecodeWtf8(name);
  if (!typed) return typed;
  const DWORD size = GetFullPathNameW(AsWide(typed.get()), 0, nullptr, nullptr);
  if (size == 0) return typed;
  const HeapPtr<char16_t> full = Allocate<char16_t>(size);
  if (!full) return nullptr;
  const DWORD length = GetFullPathNameW(AsWide(typed.get()), size, AsWide(full.get()), nullptr);
  if (length == 0 || length >= size) return typed;
  HeapPtr<char16_t> extended;
  if (ToExtendedLengthPath(typed.get(), full.get(), &extended)) return extended;
  return typed;
}

}  // namespace

bool IsExistingFile(const char* name) {
  const HeapPtr<char16_t> wide = SystemName(name);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(AsWide(wide.get()));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

InputFile::~InputFile() {
  if (open_) (void)fclose(stream_);  // nothing was written
}

// A directory never opens: the C run-time refuses it.
bool InputFile::Open(const char* name) {
  const HeapPtr<char16_t> wide = SystemName(name);
  if (!wide) return false;
  FILE* const file = _wfopen(AsWide(wide.get()), L"rb");
  if (file == nullptr) return false;
  // Unbuffered, the stream reads just the bytes asked for rather than a block around them.
  (void)setvbuf(file, nullptr, _IONBF, 0);
  stream_ = file;
  open_ = true;
  if (fseeko(file, 0, SEEK_END) != 0) {
    clearerr(file);
    return true;
  }
  const off_t end = ftello(file);
  if (end < 0) {
    size_kind_ = InputSize::kFailed;
    return true;
  }
  size_kind_ = InputSize::kKnown;
  size_ = static_cast<uint64_t>(end);
  return true;
}

bool InputFile::Rewind() {
  return fseeko(stream_, 0, SEEK_SET) == 0;
}

bool InputFile::ReadAt(uint64_t offset, unsigned char* buffer, size_t count) {
  return fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         fread(buffer, 1, count, stream_) == count;
}

ptrdiff_t InputFile::Read(unsigned char* buffer, size_t count) {
  const size_t got = fread(buffer, 1, count, stream_);
  if (got == 0 && ferror(stream_)) return -1;
  return static_cast<ptrdiff_t>(got);
}
