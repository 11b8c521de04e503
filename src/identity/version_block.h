// Values of a version block: the layout of a Windows VS_VERSIONINFO resource, a tree of nodes
// (length, value length, type, UTF-16 key, value, children) on 4-byte boundaries, little-endian.
#pragma once

#include <cstddef>

// A value found in a version block. A text is `length` UTF-16LE code units as its node states
// them (a stored terminating zero counted); any other value is `length` bytes.
struct VersionValue {
  const unsigned char* data = nullptr;
  size_t length = 0;
  bool is_text = false;
};

// Finds the node that the `depth` keys of `path` lead to from the root of the `size` bytes at
// `block` (keys match without regard to ASCII case) and sets `value`, which lies wholly inside the
// block. Returns false for a missing key, or a node on the way that reaches past its parent.
bool FindVersionValue(const unsigned char* block, size_t size, const char* const* path,
                      size_t depth, VersionValue* value);
