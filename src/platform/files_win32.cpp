// Files on Windows: the name goes to the system's UTF-16 calls as it was typed, in the form that
// the system opens at any length. An attribute query, unlike a directory search, never matches
// wildcard characters as a pattern.
#include <windows.h>

#include "extended_path.h"
#include "platform/files.h"
#include "platform/utf16_win32.h"
#include "wtf8.h"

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

FILE* OpenForReading(const char* name) {
  const HeapPtr<char16_t> wide = SystemName(name);
  if (!wide) return nullptr;
  return _wfopen(AsWide(wide.get()), L"rb");
}
