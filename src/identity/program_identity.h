// The product name and version that the usage banner shows, read from the program's own file.
#pragma once

#include <cstddef>

#include "base/heap.h"

struct ProgramIdentity {
  const char* product_name = "";      // empty until found
  const char* product_version = "0";  // "0" until found
  HeapPtr<char> found_name;           // the texts found, in WTF-8
  HeapPtr<char> found_version;
};

// Returns the identity in the version block of `size` bytes at `block`: each field from its value
// in the string table where a value of non-zero length is found, its default elsewhere. Values
// are UTF-16 there and WTF-8 here (UTF-8, with any lone surrogate kept).
ProgramIdentity IdentityFromVersionBlock(const unsigned char* block, size_t size);

// Returns the identity of the running program from its own version block; the defaults when it
// has none or it cannot be read. Nothing is reported.
ProgramIdentity LoadProgramIdentity();
