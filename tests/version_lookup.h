// A value of a version block as a reader takes it, and where things lie in a block's bytes, for
// the tests of the lookup, of the identity and of the Windows programs' version resource.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/version_block.h"

// The value at `path` of `block`, "<none>" when the lookup fails: binary data up to its stated
// length, a text as the low bytes of its units up to its stated length or its first zero unit
// (shown as "\0"), and neither past the end of the block. The block lies in a buffer of its exact
// size, so that a sanitizer sees a read past its end; the value found must lie in it, its room
// ending with it.
inline std::string LookupValue(const std::string& block, const std::vector<const char*>& path) {
  const std::vector<unsigned char> exact(block.begin(), block.end());
  const unsigned char* bytes = exact.data();
  VersionValue value;
  if (!FindVersionValue(bytes, block.size(), path.data(), path.size(), &value)) return "<none>";
  EXPECT_GE(value.data, bytes);
  EXPECT_EQ(value.data + value.room, bytes + block.size());
  if (!value.is_text) {
    return std::string(reinterpret_cast<const char*>(value.data),
                       std::min(value.length, value.room));
  }
  std::string text;
  for (size_t i = 0; i < value.length && 2 * i + 1 < value.room; ++i) {
    text += static_cast<char>(value.data[2 * i]);
    if (value.data[2 * i] == 0 && value.data[2 * i + 1] == 0) break;
  }
  return text;
}

// The little-endian 32-bit field `index` of the fixed part `fixed`.
inline uint32_t FixedField(const std::string& fixed, size_t index) {
  uint32_t value = 0;
  for (int byte = 3; byte >= 0; --byte) {
    value = value << 8 | static_cast<unsigned char>(fixed[4 * index + static_cast<size_t>(byte)]);
  }
  return value;
}

// Where the first node whose key is `key` (ASCII) starts in `block`: six bytes before the key,
// stored as UTF-16 with its zero. A key that is not there fails the test.
inline size_t NodeOf(const std::string& block, const std::string& key) {
  std::string units;
  for (const char c : key) units += std::string(1, c) + '\0';
  const size_t at = block.find(units + std::string(2, '\0'));
  EXPECT_NE(at, std::string::npos) << key;
  return at == std::string::npos ? 0 : at - 6;
}
