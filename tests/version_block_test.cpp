// Version block lookup on blocks made by the writer: key paths, value kinds, and a table of named
// corruptions, each with what the lookup must find in the corrupted block.
#include "base/version_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "version_block_writer.h"
#include "version_lookup.h"
#include "version_resource.h"

namespace {

using Path = std::vector<const char*>;

VersionResource Resource(std::vector<VersionString> strings) {
  VersionResource resource;
  resource.version[0] = 1;
  resource.table = kStringTable;
  resource.strings = std::move(strings);
  return resource;
}

// The 16-bit field `at` of `block` set to `value`.
std::string With16(std::string block, size_t at, unsigned value) {
  block[at] = static_cast<char>(value & 0xFF);
  block[at + 1] = static_cast<char>(value >> 8);
  return block;
}

// The node called `key` with one of its three fields set: its length, its value's length, its type.
enum Field : size_t { kLength = 0, kValueLength = 2, kType = 4 };
std::string WithField(const std::string& block, const std::string& key, Field field,
                      unsigned value) {
  return With16(block, NodeOf(block, key) + field, value);
}

Path String(const char* name) {
  return {"StringFileInfo", kStringTable, name};
}

TEST(FindVersionValue, FindsEachValueByItsKeyPath) {
  // Keys and values of odd and even lengths, so that every node needs its own padding.
  const std::string block = WriteVersionBlock(Resource({{"ProductName", "Addrpeek"},
                                                        {"ProductVersion", "1.1.0.0"},
                                                        {"Empty", ""},
                                                        {"Unstated", "x", 0},
                                                        {"Zone", "abc"},
                                                        {"Wide", "caf\xE9"}}));
  struct Found {
    Path path;
    std::string value;
  };
  const Found found[] = {
      {String("ProductName"), std::string("Addrpeek\0", 9)},
      {String("ProductVersion"), std::string("1.1.0.0\0", 8)},
      {String("Empty"), std::string("\0", 1)},
      {String("Unstated"), ""},
      {String("Wide"), std::string("caf\xE9\0", 5)},
      {{"VarFileInfo", "Translation"}, "\x10\x04\xE4\x04"},
      // Keys match without regard to ASCII case, the letters at both ends of the alphabet too.
      {{"stringfileinfo", "041004e4", "productname"}, std::string("Addrpeek\0", 9)},
      {{"STRINGFILEINFO", kStringTable, "ZONE"}, std::string("abc\0", 4)},
      {String("zonE"), std::string("abc\0", 4)},
      {{"VARFILEINFO", "TRANSLATION"}, "\x10\x04\xE4\x04"},
  };
  for (const Found& f : found) EXPECT_EQ(LookupValue(block, f.path), f.value) << f.path.back();
  EXPECT_EQ(LookupValue(block, {}).substr(0, 8),
            std::string("\xBD\x04\xEF\xFE\x00\x00\x01\x00", 8));
}

TEST(FindVersionValue, FindsNothingThatIsNotThere) {
  const std::string block =
      WriteVersionBlock(Resource({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}));
  const Path misses[] = {
      {"StringFileInfo", "040904B0", "ProductName"},
      String("ProductNam"),
      String("ProductNameX"),
      String("ProductName\xC3\xA9"),
      {"StringFileInfo", kStringTable, "ProductName", "Deeper"},
      {"VS_VERSION_INFO"},
  };
  for (const Path& path : misses) {
    EXPECT_EQ(LookupValue(block, path), "<none>") << path.back();
  }
}

// Blocks that are not what a resource compiler writes, as some resource tools write them or as
// damage leaves them: each with what the lookup must find. Siblings are stepped over by their
// lengths alone, a value is read as its stated length says up to the block's end, and a node that
// reaches past its parent ends the search.
TEST(FindVersionValue, CorruptedBlocksGiveWhatTheSystemsLookupGives) {
  const std::string keys = WriteVersionBlock(Resource(
      {{"Unstated", "x", 0}, {"Wide", "caf\xE9"}, {"Zone", "abc"}, {"ProductName", "Addrpeek"}}));
  const std::string overrun =
      WriteVersionBlock(Resource({{"Comments", "x", 200}, {"ProductName", "Addrpeek"}}));
  const std::string keyless =
      WriteVersionBlock(Resource({{"Comments", "", 0}, {"ProductName", "Addrpeek"}}));
  const std::string nameless =
      WriteVersionBlock(Resource({{"", "", 0}, {"ProductName", "Addrpeek"}}));
  std::string longer = nameless + '\x01';  // the root one byte longer than its children
  longer = With16(longer, 0, static_cast<unsigned>(longer.size()));
  const size_t bare = nameless.find(std::string("\x08\x00\x00\x00\x01\x00\x00\x00", 8));
  const std::string addrpeek("Addrpeek\0", 9);

  // The header (length, value length, type), the key, padding, the value, padding, children.
  const std::string kTextAndChildren = std::string("\x30\x00\x00\x00\x00\x00", 6) +  // root, at 0
                                       std::string("R\x00\x00\x00\x00\x00", 6) +
                                       std::string("\x24\x00\x03\x00\x01\x00", 6) +  // P, at 12
                                       std::string("P\x00\x00\x00\x00\x00", 6) +
                                       std::string(
                                           "a\x00"
                                           "b\x00"
                                           "\x00\x00\x00\x00",
                                           8) +
                                       std::string("\x10\x00\x02\x00\x01\x00", 6) +  // Q, at 32
                                       std::string("Q\x00\x00\x00\x00\x00", 6) +
                                       std::string("x\x00\x00\x00", 4);
  struct Corruption {
    const char* what;
    std::string block;
    Path path;
    std::string found;
  };
  const Corruption corruptions[] = {
      // Unstated: 6 + key 18, no value. One byte short, its key's zero is cut in half.
      {"a key whose zero the node cuts in half", WithField(keys, "Unstated", kLength, 23),
       String("Unstated"), "<none>"},
      {"a key whose zero lies just past its node", WithField(keys, "Unstated", kLength, 22),
       String("Unstated"), "<none>"},
      // Wide: 6 + key 10 + value 10 = 26, padded to 28.
      {"a node of odd length, ending in its padding", WithField(keys, "Wide", kLength, 27),
       String("Wide"), std::string("caf\xE9\0", 5)},
      {"the sibling after a node of odd length", WithField(keys, "Wide", kLength, 27),
       String("Zone"), std::string("abc\0", 4)},
      {"a node whose length stops inside its own value", WithField(keys, "Wide", kLength, 21),
       String("Wide"), std::string("caf\xE9\0", 5)},
      // 25 bytes: the next node starts on the 4-byte boundary after its end, at 28.
      {"the sibling after a node that ends one byte past a boundary",
       WithField(keys, "Wide", kLength, 25), String("Zone"), std::string("abc\0", 4)},
      {"a node that stops inside its value, stated shorter still",
       WithField(WithField(keys, "Wide", kLength, 21), "Wide", kValueLength, 3), String("Wide"),
       "caf"},
      // The next node would start in the value, at its zero: a header of length 0.
      {"the sibling after a node that stops inside its value", WithField(keys, "Wide", kLength, 21),
       String("Zone"), "<none>"},
      // ProductName: 6 + key 24 = 30, padded to 32, where its value starts.
      {"a node that stops inside the padding after its key",
       WithField(keys, "ProductName", kLength, 31), String("ProductName"), addrpeek},
      {"a value stated as 9 bytes of binary data",
       WithField(WithField(keys, "Wide", kType, 0), "Wide", kValueLength, 9), String("Wide"),
       std::string("c\0a\0f\0\xE9\0\0", 9)},
      {"a name stored as binary data", WithField(keys, "ProductName", kType, 0),
       String("ProductName"), std::string("A\0d\0d\0r\0p", 9)},
      // Comments: length 28, value length 200 (the node holds 2 units).
      {"a value whose stated length runs to the block's end", overrun, String("Comments"),
       std::string("x\0", 2)},
      {"the sibling after a value that overruns its node", overrun, String("ProductName"),
       addrpeek},
      {"a text stated as bytes where characters belong",
       WithField(keys, "ProductName", kValueLength, 18), String("ProductName"), addrpeek},
      // Comments without a value: 24 bytes, stated as 23.
      {"a sibling whose key has no zero before its end",
       WithField(keyless, "Comments", kLength, 23), String("Comments"), "<none>"},
      {"the sibling after a key without its zero", WithField(keyless, "Comments", kLength, 23),
       String("ProductName"), addrpeek},
      {"a sibling of a bare header, 6 bytes and 2 of padding", With16(nameless, bare, 6),
       String("ProductName"), addrpeek},
      {"a root one byte longer than its children", longer, String("ProductName"), addrpeek},
      {"nothing in the byte after the children of a root", longer, {"Missing"}, "<none>"},
      {"a root whose key has no zero", std::string("\x08\x00\x00\x00\x00\x00\x41\x00", 8), {}, ""},
      {"a root of a bare header", std::string("\x06\x00\x00\x00\x00\x00", 6), {}, ""},
      // A root "R"; its child "P" holds the text "ab" and a child "Q" of its own after it.
      {"a node with a text value and children",
       kTextAndChildren,
       {"P", "Q"},
       std::string("x\0", 2)},
      {"the text value of a node with children", kTextAndChildren, {"P"}, std::string("ab\0", 3)},
      // The child: 11 bytes, its key "St" and half of "r".
      {"a child whose key the block's end cuts",
       std::string(
           "\x17\x00\x00\x00\x00\x00R\x00\x00\x00\x00\x00\x0B\x00\x00\x00\x01\x00S\x00t\x00r", 23),
       {"StringFileInfo"},
       "<none>"},
      {"a sibling of length 0 before the one looked for",
       WithField(overrun, "Comments", kLength, 0), String("ProductName"), "<none>"},
      {"a sibling shorter than a header", WithField(overrun, "Comments", kLength, 5),
       String("ProductName"), "<none>"},
      {"a sibling reaching past its parent", WithField(overrun, "Comments", kLength, 0xFFFF),
       String("ProductName"), "<none>"},
  };
  for (const Corruption& c : corruptions) {
    EXPECT_EQ(LookupValue(c.block, c.path), c.found) << c.what;
  }
}

// Whatever the damage, nothing is read outside the block: a block cut anywhere, its root claiming
// more or just what is left, and every 16-bit field set to values that break the nesting.
TEST(FindVersionValue, DamageAnywhereFindsNothingOrStaysInside) {
  const std::string good =
      WriteVersionBlock(Resource({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}));
  const Path key = String("ProductVersion");

  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(LookupValue(good.substr(0, length), key), "<none>") << length;
    std::string cut = good.substr(0, length);
    if (length >= 2) cut = With16(cut, 0, static_cast<unsigned>(length));
    const std::string found = LookupValue(cut, key);
    EXPECT_TRUE(found == "<none>" || found == std::string("1.1.0.0\0", 8)) << length;
  }

  // Lookup checks that each value found lies inside the block and that its room ends with it.
  for (size_t at = 0; at + 1 < good.size(); at += 2) {
    for (const unsigned bad : {0u, 1u, 5u, 6u, 0x7FFFu, 0xFFFFu}) {
      const std::string block = With16(good, at, bad);
      LookupValue(block, key);
      LookupValue(block, {"VarFileInfo", "Translation"});
    }
  }
  // The Translation node's own fields, the last in the block, change nothing of ProductVersion.
  const size_t translation = NodeOf(good, "Translation");
  for (size_t at = translation; at < translation + 6; at += 2) {
    EXPECT_EQ(LookupValue(With16(good, at, 0xFFFF), key), std::string("1.1.0.0\0", 8)) << at;
  }
}

// The fixed part holds each of the four version numbers in its own place, file and product alike:
// the most significant 32 bits hold the first two, the major number in the high half.
TEST(WriteVersionBlock, PutsEachVersionNumberInItsPlace) {
  VersionResource resource = Resource({});
  const uint16_t numbers[4] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) resource.version[i] = numbers[i];
  const std::string fixed = LookupValue(WriteVersionBlock(resource), {});
  ASSERT_EQ(fixed.size(), 52U);
  const auto field = [&fixed](size_t index) { return FixedField(fixed, index); };
  EXPECT_EQ(field(0), 0xFEEF04BDU);  // the signature
  EXPECT_EQ(field(2), 0x00010002U);  // file version 1.2
  EXPECT_EQ(field(3), 0x00030004U);  // file version .3.4
  EXPECT_EQ(field(4), 0x00010002U);  // product version 1.2
  EXPECT_EQ(field(5), 0x00030004U);  // product version .3.4
}

}  // namespace
