// The version block that the running program carries in its own executable file.
#pragma once

#include <cstddef>

#include "heap.h"

struct VersionBlock {
  HeapPtr<unsigned char> bytes;
  size_t size = 0;
};

// Reads the running program's version block into `block`: through the system's version service
// on Windows, from a section of the executable elsewhere. Returns false when there is none or it
// cannot be read.
bool ReadProgramVersionBlock(VersionBlock* block);
