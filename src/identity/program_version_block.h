// The version block that the running program carries in its own executable file.
#pragma once

#include <cstddef>

#include "heap.h"

// A version block: `size` bytes at `bytes`, held in `storage` when it was read into memory, or in
// the program's own image, which lasts as long as the process.
struct VersionBlock {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  HeapPtr<unsigned char> storage;
};

// Finds the running program's version block and sets `block`: the version resource in the
// program's own image on Windows, a section of the executable file elsewhere. Returns false when
// there is none or it cannot be read.
bool ReadProgramVersionBlock(VersionBlock* block);
