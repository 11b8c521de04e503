// WTF-8: the exact bytes for each kind of code unit, every UTF-16 text back unchanged, and what
// becomes of bytes that are not WTF-8.
#include "base/wtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Units = std::vector<char16_t>;

std::string Encode(const Units& units) {
  const HeapPtr<char> text = EncodeWtf8(units.data(), units.size());
  return text ? std::string(text.get()) : "<out of memory>";
}

Units Decode(const std::string& text) {
  const HeapPtr<char16_t> units = DecodeWtf8(text.c_str());
  Units decoded;
  for (const char16_t* unit = units.get(); *unit != u'\0'; ++unit) decoded.push_back(*unit);
  return decoded;
}

TEST(Wtf8, EncodesEachKindOfCodeUnit) {
  struct Case {
    Units units;
    std::string bytes;
  };
  const Case cases[] = {
      {{u'A', 0x7F}, "A\x7F"},
      {{0x80, 0x7FF}, "\xC2\x80\xDF\xBF"},
      {{0x800, 0x65E5, 0xFFFF}, "\xE0\xA0\x80\xE6\x97\xA5\xEF\xBF\xBF"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},          // a pair: one code point in four bytes
      {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},          // the first pair
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},          // the last pair
      {{0xD8C0, 0xDC00}, "\xF1\x80\x80\x80"},          // U+40000: a lead with its low bit set
      {{0xD800}, "\xED\xA0\x80"},                      // a high surrogate alone
      {{0xDC00, u'x'}, "\xED\xB0\x80x"},               // a low surrogate alone
      {{0xDE00, 0xD83D}, "\xED\xB8\x80\xED\xA0\xBD"},  // a pair the wrong way round
      // Only a high surrogate (D800 to DBFF) followed by a low one (DC00 to DFFF) is a pair.
      {{u'x', 0xDC00}, "x\xED\xB0\x80"},
      {{0xD7FF, 0xDC00}, "\xED\x9F\xBF\xED\xB0\x80"},
      {{0xDC00, 0xDC00}, "\xED\xB0\x80\xED\xB0\x80"},
      {{0xD800, u'x'}, "\xED\xA0\x80x"},
      {{0xD800, 0xDBFF}, "\xED\xA0\x80\xED\xAF\xBF"},
      {{0xD800, 0xE000}, "\xED\xA0\x80\xEE\x80\x80"},
      // Only pairs: four bytes for every two units, the most a text can take.
      {{0xD83D, 0xDE00, 0xD83D, 0xDE00, 0xD83D, 0xDE00},
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.units), c.bytes);
    EXPECT_EQ(Decode(c.bytes), c.units) << c.bytes;
  }
  const unsigned char little_endian[] = {'A', 0, 0xE5, 0x65, 0x3D, 0xD8, 0x00, 0xDE};
  const HeapPtr<char> from_bytes = EncodeWtf8FromBytes(little_endian, 4);
  EXPECT_STREQ(from_bytes.get(), "A\xE6\x97\xA5\xF0\x9F\x98\x80");
}

TEST(Wtf8, BytesThatAreNotWtf8BecomeReplacementCharacters) {
  const char16_t kBad = 0xFFFD;
  struct Case {
    const char* what;
    std::string bytes;
    Units units;
  };
  const Case cases[] = {
      {"a lone continuation byte", "a\x80z", {u'a', kBad, u'z'}},
      {"a sequence cut short", "\xE6\x97z", {kBad, kBad, u'z'}},
      {"a lead byte where a continuation byte belongs", "\xC3\xC3\xA9", {kBad, 0xE9}},
      {"a sequence cut short at the end", "\xF0\x9F\x98", {kBad, kBad, kBad}},
      {"an overlong slash", "\xC0\xAF", {kBad, kBad}},
      {"an overlong three-byte form", "\xE0\x80\xAF", {kBad, kBad, kBad}},
      {"the longest overlong three-byte form", "\xE0\x9F\xBF", {kBad, kBad, kBad}},
      {"the longest overlong four-byte form", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
      {"a five-byte lead", "\xF8\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"past the last code point", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"a byte no sequence starts with", "\xFF", {kBad}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.units) << c.what;
  }
}

}  // namespace

// Pieces of a UTF-16 text for a writer that takes at most `limit` units at a time: whole surrogate
// pairs only, and as long as they may be otherwise.
TEST(Utf16PieceLength, NeverEndsBetweenTheTwoUnitsOfAPair) {
  const char16_t high = 0xD83D;
  const char16_t low = 0xDE00;
  struct Case {
    const char* what;
    Units units;
    size_t limit;
    size_t piece;
  };
  const Case cases[] = {
      {"fits", {u'a', u'b', u'c'}, 3, 3},
      {"fits with room", {u'a', u'b'}, 8, 2},
      {"cut at the limit", {u'a', u'b', u'c', u'd'}, 3, 3},
      {"a pair across the limit", {u'a', u'b', high, low}, 3, 2},
      {"a pair just before the limit", {u'a', high, low, u'd'}, 3, 3},
      {"a pair just after the limit", {u'a', u'b', u'c', high, low}, 3, 3},
      {"a lone high surrogate at the limit", {u'a', u'b', high, u'd'}, 3, 3},
      {"a lone low surrogate after the limit", {u'a', u'b', u'c', low}, 3, 3},
      {"only pairs", {high, low, high, low}, 3, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16PieceLength(c.units.data(), c.units.size(), c.limit), c.piece) << c.what;
  }
}
