// The version block on Linux: a section of the running program's executable file.
#include "identity/elf_version_block.h"
#include "identity/program_version_block.h"

bool ReadProgramVersionBlock(VersionBlock* block) {
  // The kernel's link to the running image, whatever path or link started it.
  return ReadElfVersionBlock("/proc/self/exe", block);
}
