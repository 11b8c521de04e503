// Files on Windows: the name goes to the system's UTF-16 calls as it was typed, in the form that
// the system opens at any length, and the input is read through the system's own file handle.
// An attribute query, unlike a directory search, never matches wildcard characters as a pattern.
#include <windows.h>

#include "base/extended_path.h"
#include "base/wtf8.h"
#include "platform/files.h"
#include "platform/utf16_win32.h"

namespace {

// A 32-bit program on 64-bit Windows has its System32 folder quietly replaced by SysWOW64, so the
// name typed would open another file. While this lives, the thread's names mean what they say.
// On 32-bit Windows and for a 64-bit program there is nothing to switch.
class Wow64RedirectionOff {
 public:
  Wow64RedirectionOff() : switched_off_(Wow64DisableWow64FsRedirection(&previous_) != 0) {}
  ~Wow64RedirectionOff() {
    if (switched_off_) (void)Wow64RevertWow64FsRedirection(previous_);
  }
  Wow64RedirectionOff(const Wow64RedirectionOff&) = delete;
  Wow64RedirectionOff& operator=(const Wow64RedirectionOff&) = delete;

 private:
  void* previous_ = nullptr;
  bool switched_off_;
};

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
  const Wow64RedirectionOff redirection_off;
  const HeapPtr<char16_t> wide = SystemName(name);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(AsWide(wide.get()));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

InputFile::~InputFile() {
  if (open_) (void)CloseHandle(handle_);  // nothing was written
}

// A directory never opens: without backup semantics the system refuses it. Other programs may
// go on reading, writing, renaming or deleting the file while it is read.
bool InputFile::Open(const char* name) {
  HANDLE file = INVALID_HANDLE_VALUE;
  {
    const Wow64RedirectionOff redirection_off;
    const HeapPtr<char16_t> wide = SystemName(name);
    if (!wide) return false;
    file = CreateFileW(AsWide(wide.get()), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = file;
  open_ = true;
  // A pipe, a console or a serial port has no size and is read forward.
  if (GetFileType(file) != FILE_TYPE_DISK) return true;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    size_kind_ = InputSize::kFailed;
    return true;
  }
  size_kind_ = InputSize::kKnown;
  size_ = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool InputFile::Rewind() {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) != 0;
}

bool InputFile::ReadAt(uint64_t offset, unsigned char* buffer, size_t count) {
  size_t got = 0;
  while (got < count) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset + got);
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    DWORD read = 0;
    if (!ReadFile(handle_, buffer + got, static_cast<DWORD>(count - got), &read, &at) ||
        read == 0) {
      return false;
    }
    got += read;
  }
  return true;
}

ptrdiff_t InputFile::Read(unsigned char* buffer, size_t count) {
  DWORD read = 0;
  if (ReadFile(handle_, buffer, static_cast<DWORD>(count), &read, nullptr)) {
    return static_cast<ptrdiff_t>(read);
  }
  // A pipe whose writer has gone has ended, as a file does at its end.
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}
