// The version block on Linux: a section of the running program's executable file.
#include <sys/auxv.h>

#include "base/elf_version_block.h"
#include "platform/files.h"
#include "platform/program_version_block.h"
#include "version_resource.h"

namespace {

// A short read is a failure: the file ends before what its headers describe.
bool ReadAt(void* context, uint64_t offset, void* out, size_t size) {
  return static_cast<InputFile*>(context)->ReadAt(offset, static_cast<unsigned char*>(out), size);
}

}  // namespace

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
  return ReadElfVersionBlock(ReadAt, &self, kVersionSection, block);
}
