// Offset conversion: every form of the argument, its limits, and what makes it invalid; and the
// decimal text of an offset for the messages.
#include "offset.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Two tables drive the tests here: one maps argument text to the number ParseOffset must return,
// the other maps a number to the text FormatOffset must write. Each loop uses non-fatal checks, so
// one failing row does not hide the rows after it.
struct OffsetCase {
  std::string text;
  // -1 marks a refused text but is also the value of "-1" and "$FFFFFFFF", so the result alone
  // cannot tell the two apart.
  int32_t expected;
};

TEST(ParseOffset, ConvertsOrRefusesEachForm) {
  // Decimal must fit the signed range, so "2147483648" is refused. Hexadecimal takes no sign and
  // fills 32 bits as two's complement: "$FFFFFFFE" gives -2. Leading zeros do not count towards
  // either limit.
  const OffsetCase cases[] = {
      {"16", 16},
      {"  16", 16},
      {"  -16", -16},
      {"16 ", -1},
      {"$10 ", -1},
      {"+16", 16},
      {"-16", -16},
      {"$10", 16},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X10", 16},
      {"$0000000010", 16},
      {"$ff", 255},
      {"$FF", 255},
      {"$Aa", 170},  // the letters at the start of both ranges
      {"$aBcD", 0xABCD},
      {"9", 9},
      {"1999", 1999},
      {"$9F", 0x9F},
      {"0x99", 0x99},
      {"0", 0},
      {"00", 0},
      {"-0", 0},
      {"007", 7},
      {"08", 8},
      {"", -1},
      {"$", -1},
      {"x", -1},
      {"X", -1},
      {"0x", -1},
      {"0X", -1},
      {"-", -1},
      {"+", -1},
      {"   ", -1},
      {"-$10", -1},
      {"- 5", -1},
      {"-0x10", -1},
      {"+0x10", -1},
      {"00x10", -1},
      {"0$10", -1},
      {"--5", -1},
      {"1e3", -1},
      {"12abc", -1},
      {"1.5", -1},
      {"$1g", -1},
      {"2147483647", 2147483647},
      {"2147483648", -1},
      {"-2147483648", INT32_MIN},
      {"-2147483649", -1},
      {"9999999999", -1},
      {"2147483649", -1},
      {"-2147483639", -2147483639},
      {"000000000000"
       "2147483647",
       2147483647},
      {"-1", -1},
      {"-0001", -1},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFE", -2},
      {"$FFFFFFFF", -1},
      {"$100000000", -1},
      {"$00000000FFFFFFF9", -7},
      {"\t5", -1},
      {"$\xA0", -1},
      {"1\xB9", -1},
      {"\xEF\xBC\x91", -1},  // a full-width digit one in UTF-8
  };
  for (const OffsetCase& c : cases) {
    EXPECT_EQ(ParseOffset(c.text.c_str()), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(FormatOffset, WritesTheDecimalValueWithItsSign) {
  // INT32_MIN has no positive counterpart in int32_t, so negating it in that type would overflow.
  const std::pair<int32_t, std::string> cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {9, "9"},
      {10, "10"},
      {-10, "-10"},
      {16, "16"},
      {1000000000, "1000000000"},
      {1999999999, "1999999999"},
      {2147483647, "2147483647"},
      {-2147483647, "-2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& [offset, expected] : cases) {
    // The longest text, "-2147483648", has 11 characters; the extra element is for the terminating
    // zero, which FormatOffset must write because the array starts uninitialized.
    char text[kOffsetTextLength + 1];
    FormatOffset(offset, text);
    EXPECT_EQ(std::string(text), expected) << offset;
  }
}

}  // namespace
