// Executable path on Windows: the module file name of the process image.
#include <windows.h>

#include "platform/executable_path.h"

namespace {

// The longest path Windows can hand back, plus its terminating zero.
constexpr DWORD kMaxPath = 32768;
char g_path[kMaxPath];

}  // namespace

const char* ExecutablePath() {
  const DWORD length = GetModuleFileNameA(nullptr, g_path, kMaxPath);
  if (length == 0 || length >= kMaxPath) return "";
  return g_path;
}
