// Lookup of a value by key path in a version block laid out as a Windows VS_VERSIONINFO resource:
// nodes of length, value length, type, UTF-16 key and value, with children, on 4-byte boundaries.
#pragma once

#include <cstddef>
#include <cstdint>

// Finds the node at `key` (components separated by backslashes, matched without regard to ASCII
// case) in the block at the start of `buffer`. The block's size is its root length field, and the
// buffer of `buffer_size` bytes must hold at least twice that: text values are converted to
// single-byte characters (code units above 255 become '?') in the second half. On success points
// `value` into the buffer and sets `length` (characters for text, bytes otherwise). Returns false
// for a missing key, a block larger than half the buffer, or a malformed node on the way.
bool QueryVersionBlock(unsigned char* buffer, size_t buffer_size, const char* key,
                       const char** value, uint32_t* length);
