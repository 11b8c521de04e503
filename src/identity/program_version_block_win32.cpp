// The version block on Windows: the system's version service reads the resource of the module
// that the process was started from, named by its full UTF-16 path.
#include <windows.h>

#include "identity/program_version_block.h"

namespace {

// The longest path the system takes, in UTF-16 code units.
constexpr DWORD kMaxPathLength = 32768;

// The full path of the running executable, or null when the system cannot tell.
HeapPtr<wchar_t> ExecutablePath() {
  for (DWORD size = MAX_PATH;; size = size < kMaxPathLength / 2 ? size * 2 : kMaxPathLength) {
    HeapPtr<wchar_t> path = Allocate<wchar_t>(size);
    if (!path) return nullptr;
    const DWORD length = GetModuleFileNameW(nullptr, path.get(), size);
    if (length == 0) return nullptr;
    // A path that fills the buffer may have been cut short: try again with more room.
    if (length < size) return path;
    if (size == kMaxPathLength) return nullptr;
  }
}

}  // namespace

bool ReadProgramVersionBlock(VersionBlock* block) {
  const HeapPtr<wchar_t> path = ExecutablePath();
  if (!path) return false;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.get(), &ignored);
  if (size == 0) return false;
  block->bytes = Allocate<unsigned char>(size);
  if (!block->bytes || !GetFileVersionInfoW(path.get(), 0, size, block->bytes.get())) {
    return false;
  }
  block->size = size;
  return true;
}
