// The version block on Linux: a section of the running program's executable file.
#include <sys/auxv.h>

#include "identity/elf_version_block.h"
#include "identity/program_version_block.h"
#include "platform/files.h"

bool ReadProgramVersionBlock(VersionBlock* block) {
  InputFile self;
  // The kernel's link to the running image, whatever path or link started it. Without /proc (a
  // chroot, a mount namespace without it) the kernel still keeps the path the program was started
  // by, as the one who started it wrote it; by now that name may denote something else, even a
  // FIFO.
  if (!self.OpenRegularFile("/proc/self/exe")) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the kernel hands the address as an integer
    const auto* const started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (started == nullptr || !self.OpenRegularFile(started)) return false;
  }
  return ReadElfVersionBlock(&self, block);
}
