// Allocate: an empty allocation is not running out of memory, and a byte size that overflows is.
#include "base/heap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Allocate, ZeroIsEmptyAndAnOverflowingSizeIsRefused) {
  EXPECT_NE(Allocate<char>(0), nullptr);
  EXPECT_NE(Allocate<char16_t>(0), nullptr);
  EXPECT_NE(Allocate<char16_t>(3), nullptr);
  // These counts of 4-byte and 2-byte objects wrap to a few bytes when multiplied in a size_t.
  EXPECT_EQ(Allocate<uint32_t>(SIZE_MAX / 4 + 1), nullptr);
  EXPECT_EQ(Allocate<uint32_t>(SIZE_MAX / 4 + 2), nullptr);
  EXPECT_EQ(Allocate<char16_t>(SIZE_MAX / 2 + 1), nullptr);
}

}  // namespace
