// Values of a version block: the layout of a Windows VS_VERSIONINFO resource, a tree of nodes
// (length, value length, type, UTF-16 key, value, children) on 4-byte boundaries, little-endian.
#pragma once

#include <cstddef>

#include "base/heap.h"

// A version block: `size` bytes at `bytes`, held in `storage` when it was read into memory, or in
// the program's own image, which lasts as long as the process.
struct VersionBlock {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  HeapPtr<unsigned char> storage;
};

// A value found in a version block. `length` is what its node states: UTF-16LE code units for a
// text (a stored terminating zero counted), bytes for any other value. A stated length may reach
// past the node, as some resource tools write it (bytes counted for characters), and a node may
// end before its value does; a reader takes what the length states, as the system's readers do,
// up to `room`, the number of bytes from `data` to the end of the block, which it must not pass.
struct VersionValue {
  const unsigned char* data = nullptr;
  size_t length = 0;
  size_t room = 0;
  bool is_text = false;
};

// Finds the node that the `depth` keys of `path` lead to from the root of the `size` bytes at
// `block` (keys match without regard to ASCII case) and sets `value`, whose `room` lies wholly
// inside the block. Siblings are stepped over by their lengths alone, whatever their values
// claim. Returns false for a missing key, or a node on the way or a sibling before it that
// reaches past its parent.
bool FindVersionValue(const unsigned char* block, size_t size, const char* const* path,
                      size_t depth, VersionValue* value);
