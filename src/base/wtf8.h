// Conversion between UTF-16, the text of Windows names and arguments, and WTF-8, the form the tool
// keeps texts in: UTF-8 that can also hold unpaired surrogates, so that every UTF-16 text,
// valid or not, converts there and back unchanged.
#pragma once

#include <cstddef>

#include "base/heap.h"

// Returns the WTF-8 form of the `count` UTF-16 code units at `units`, zero-terminated; null when
// memory runs out.
HeapPtr<char> EncodeWtf8(const char16_t* units, size_t count);

// The same for `count` UTF-16 code units stored little-endian, two bytes each, at `bytes`.
HeapPtr<char> EncodeWtf8FromBytes(const unsigned char* bytes, size_t count);

// Returns the UTF-16 form of the WTF-8 `text`, zero-terminated. A byte that starts no complete
// sequence becomes U+FFFD. Null when memory runs out.
HeapPtr<char16_t> DecodeWtf8(const char* text);

// Returns how many of the `count` UTF-16 code units at `units` make a piece of at most `limit`
// units (`limit` at least 2) that does not end between the two units of a surrogate pair: `count`
// when it fits, otherwise `limit`, or one unit less where a pair would be split.
size_t Utf16PieceLength(const char16_t* units, size_t count, size_t limit);
