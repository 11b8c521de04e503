// Executable path on Linux: the kernel's link to the running image, opened without resolving it.
#include "platform/executable_path.h"

const char* ExecutablePath() {
  return "/proc/self/exe";
}
