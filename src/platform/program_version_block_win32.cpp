// The version block on Windows: the version resource of the running program, which the system
// maps into memory with the rest of its image. Reading it there needs no other library, no path
// of the program and no second open of its file.
#include <windows.h>

#include "platform/program_version_block.h"

bool ReadProgramVersionBlock(VersionBlock* block) {
  constexpr WORD kVersionType = 16;  // RT_VERSION, whose macro names the ANSI form here
  HRSRC resource =
      FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(kVersionType));
  if (resource == nullptr) return false;
  const DWORD size = SizeofResource(nullptr, resource);
  HGLOBAL loaded = LoadResource(nullptr, resource);
  if (size == 0 || loaded == nullptr) return false;
  const void* bytes = LockResource(loaded);
  if (bytes == nullptr) return false;
  block->bytes = static_cast<const unsigned char*>(bytes);
  block->size = size;
  return true;
}
