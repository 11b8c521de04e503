// Address reader and its text form, on small files made by each test.
#include "address.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

std::string Bytes(size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(0xA0 + i);
  return bytes;
}

std::string Text(const AddressBytes& bytes) {
  char text[kAddressTextLength + 1];
  FormatAddress(bytes, text);
  return text;
}

struct ReadCase {
  size_t file_size;
  int32_t offset;
  ReadOutcome outcome;
  std::string address;  // when read
};

TEST(ReadAddressBytes, ReadsOnlyWhenTheWholeAddressLiesInTheFile) {
  const ReadCase cases[] = {
      {6, 0, ReadOutcome::kRead, "A0:A1:A2:A3:A4:A5"},
      {6, 1, ReadOutcome::kOffsetTooHigh, ""},
      {0, 0, ReadOutcome::kOffsetTooHigh, ""},
      {22, 16, ReadOutcome::kRead, "B0:B1:B2:B3:B4:B5"},
      {22, 17, ReadOutcome::kOffsetTooHigh, ""},
      {21, 16, ReadOutcome::kOffsetTooHigh, ""},
      {256, 2147483647, ReadOutcome::kOffsetTooHigh, ""},
      // Negative offsets: the 32-bit sum wraps; those that pass the size test cannot seek.
      {4, -2, ReadOutcome::kReadFailed, ""},
      {3, -2, ReadOutcome::kOffsetTooHigh, ""},
      {0, -6, ReadOutcome::kReadFailed, ""},
      {256, -7, ReadOutcome::kOffsetTooHigh, ""},
      {256, INT32_MIN, ReadOutcome::kOffsetTooHigh, ""},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    const std::string path = dir.Write("input.bin", Bytes(c.file_size));
    InputFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    AddressBytes bytes;
    bytes.fill(0x55);
    const ReadOutcome outcome = ReadAddressBytes(&file, c.offset, &bytes);
    EXPECT_EQ(outcome, c.outcome) << c.file_size << "-byte file, offset " << c.offset;
    // Bytes that were not read are zeros, whatever the buffer held.
    EXPECT_EQ(Text(bytes), outcome == ReadOutcome::kRead ? c.address : "00:00:00:00:00:00");
  }
}

TEST(FormatAddress, WritesUpperCasePairsWithLeadingZeros) {
  EXPECT_EQ(Text({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(Text({0x00, 0x0A, 0xFF, 0x10, 0x09, 0xA0}), "00:0A:FF:10:09:A0");
}

}  // namespace
