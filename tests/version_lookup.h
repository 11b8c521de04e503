// A value of a version block as a reader takes it, for the tests of the lookup and of the Windows
// programs' version resource.
#pragma once

#include <algorithm>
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
