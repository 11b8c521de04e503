// File-existence test on Windows: an attribute query, so wildcard characters never match a pattern.
#include "platform/file_exists.h"

#include <windows.h>

bool IsExistingFile(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
