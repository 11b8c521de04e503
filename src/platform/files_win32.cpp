// Files on Windows: the name goes to the system's UTF-16 calls exactly as it was typed. An
// attribute query, unlike a directory search, never matches wildcard characters as a pattern.
#include <windows.h>

#include "platform/files.h"
#include "platform/utf16_win32.h"
#include "wtf8.h"

bool IsExistingFile(const char* name) {
  const HeapPtr<char16_t> wide = DecodeWtf8(name);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(AsWide(wide.get()));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FILE* OpenForReading(const char* name) {
  const HeapPtr<char16_t> wide = DecodeWtf8(name);
  if (!wide) return nullptr;
  return _wfopen(AsWide(wide.get()), L"rb");
}
