// Version block lookup on blocks made by the writer: key paths, value kinds and malformed blocks.
#include "identity/version_block.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "version_block_writer.h"

namespace {

using Path = std::vector<const char*>;

VersionResource Resource(std::vector<VersionString> strings) {
  VersionResource resource;
  resource.version[0] = 1;
  resource.table = "041004E4";
  resource.strings = std::move(strings);
  return resource;
}

// The value at `path` of `block`: a text as the low bytes of its units, "<none>" when the lookup
// fails. A value is cut where its node ends, whatever its stated length. The block lies in a
// buffer of its exact size, so that a sanitizer sees a read past its end.
std::string Lookup(const std::string& block, const Path& path) {
  const std::vector<unsigned char> exact(block.begin(), block.end());
  const unsigned char* bytes = exact.data();
  VersionValue value;
  if (!FindVersionValue(bytes, block.size(), path.data(), path.size(), &value)) return "<none>";
  EXPECT_GE(value.data, bytes);
  EXPECT_LE(value.data + value.room, bytes + block.size());
  if (!value.is_text) {
    return std::string(reinterpret_cast<const char*>(value.data),
                       std::min(value.length, value.room));
  }
  std::string text;
  for (size_t i = 0; i < value.length && 2 * i + 1 < value.room; ++i) {
    text += static_cast<char>(value.data[2 * i]);
  }
  return text;
}

// The 16-bit field `at` of `block` set to `value`.
std::string With16(std::string block, size_t at, unsigned value) {
  block[at] = static_cast<char>(value & 0xFF);
  block[at + 1] = static_cast<char>(value >> 8);
  return block;
}

Path String(const char* name) {
  return {"StringFileInfo", "041004E4", name};
}

TEST(FindVersionValue, FindsEachValueByItsKeyPath) {
  // Keys and values of odd and even lengths, so that every node needs its own padding.
  const std::string block = WriteVersionBlock(Resource({{"ProductName", "Addrpeek"},
                                                        {"ProductVersion", "1.1.0.0"},
                                                        {"Empty", ""},
                                                        {"Unstated", "x", 0},
                                                        {"Zone", "abc"},
                                                        {"Wide", "caf\xE9"}}));
  EXPECT_EQ(Lookup(block, String("ProductName")), std::string("Addrpeek\0", 9));
  EXPECT_EQ(Lookup(block, String("ProductVersion")), std::string("1.1.0.0\0", 8));
  EXPECT_EQ(Lookup(block, String("Empty")), std::string("\0", 1));
  EXPECT_EQ(Lookup(block, String("Unstated")), "");
  // The same node one byte short: its key's terminating zero is cut in half.
  std::string cut_key = block;
  const size_t unstated = cut_key.find(std::string("U\0n\0s\0t\0a\0t\0e\0d\0\0\0", 18)) - 6;
  ASSERT_EQ(static_cast<unsigned char>(cut_key[unstated]), 24);  // 6 + key 18, no value
  cut_key[unstated] = 23;
  EXPECT_EQ(Lookup(cut_key, String("Unstated")), "<none>");
  EXPECT_EQ(Lookup(block, String("Wide")), std::string("caf\xE9\0", 5));
  EXPECT_EQ(Lookup(block, {"VarFileInfo", "Translation"}), "\x10\x04\xE4\x04");
  EXPECT_EQ(Lookup(block, {}).substr(0, 8), std::string("\xBD\x04\xEF\xFE\x00\x00\x01\x00", 8));

  // A node whose length is odd ends inside its padding; the next node still starts on the next
  // 4-byte boundary, and no key or value is read past the node's end.
  const std::string even = WriteVersionBlock(Resource({{"Wide", "caf\xE9"}, {"Zone", "abc"}}));
  const size_t wide = even.find(std::string("W\0i\0d\0e\0\0\0", 10)) - 6;
  ASSERT_EQ(static_cast<unsigned char>(even[wide]), 26);  // 6 + key 10 + value 10; padded to 28
  std::string odd = even;
  odd[wide] = 27;
  EXPECT_EQ(Lookup(odd, String("Wide")), std::string("caf\xE9\0", 5));
  EXPECT_EQ(Lookup(odd, String("Zone")), std::string("abc\0", 4));
  odd[wide] = 25;  // now the value's last unit is cut in half: the value ends with its node
  EXPECT_EQ(Lookup(odd, String("Wide")), "caf\xE9");
  odd[wide + 2] = 9;  // as 9 bytes of binary data, it fits
  odd[wide + 4] = 0;
  EXPECT_EQ(Lookup(odd, String("Wide")), std::string("c\0a\0f\0\xE9\0\0", 9));
  EXPECT_EQ(Lookup(odd, String("Zone")), std::string("abc\0", 4));

  // Keys match without regard to ASCII case, the letters at both ends of the alphabet included.
  EXPECT_EQ(Lookup(block, {"stringfileinfo", "041004e4", "productname"}),
            std::string("Addrpeek\0", 9));
  EXPECT_EQ(Lookup(block, {"STRINGFILEINFO", "041004E4", "ZONE"}), std::string("abc\0", 4));
  EXPECT_EQ(Lookup(block, String("zonE")), std::string("abc\0", 4));
  EXPECT_EQ(Lookup(block, {"VARFILEINFO", "TRANSLATION"}), "\x10\x04\xE4\x04");
}

// Values whose stated lengths do not fit their nodes, as some resource tools write them: the lookup
// steps from sibling to sibling by each node's length alone, and a value is read up to its node's
// end. The bytes of each node are given in the comments.
TEST(FindVersionValue, StepsBySiblingLengthsAndCutsValuesAtTheirNode) {
  // Comments: length 28, value length 200 (the node holds 2 units), type text, "Comments", "x".
  const std::string overrun =
      WriteVersionBlock(Resource({{"Comments", "x", 200}, {"ProductName", "Addrpeek"}}));
  const size_t comments = overrun.find(std::string("C\0o\0m\0m\0", 8)) - 6;
  ASSERT_EQ(overrun.substr(comments, 6), std::string("\x1C\x00\xC8\x00\x01\x00", 6));
  EXPECT_EQ(Lookup(overrun, String("ProductName")), std::string("Addrpeek\0", 9));
  EXPECT_EQ(Lookup(overrun, String("Comments")), std::string("x\0", 2));

  // ProductName: length 50, value length 18 (bytes counted for its 9 characters), type text.
  const std::string bytes_counted = WriteVersionBlock(Resource({{"ProductName", "Addrpeek", 18}}));
  const size_t name = bytes_counted.find(std::string("P\0r\0o\0d\0", 8)) - 6;
  ASSERT_EQ(bytes_counted.substr(name, 6), std::string("\x32\x00\x12\x00\x01\x00", 6));
  EXPECT_EQ(Lookup(bytes_counted, String("ProductName")), std::string("Addrpeek\0", 9));

  // A sibling whose key has no terminating zero before its end matches nothing, and is stepped
  // over: "Comments" without a value, its node of 24 bytes stated as 23, then ProductName.
  const std::string keyed =
      WriteVersionBlock(Resource({{"Comments", "", 0}, {"ProductName", "Addrpeek"}}));
  const size_t empty = keyed.find(std::string("C\0o\0m\0m\0", 8)) - 6;
  ASSERT_EQ(keyed.substr(empty, 2), std::string("\x18\x00", 2));
  const std::string unterminated = With16(keyed, empty, 23);
  EXPECT_EQ(Lookup(unterminated, String("Comments")), "<none>");
  EXPECT_EQ(Lookup(unterminated, String("ProductName")), std::string("Addrpeek\0", 9));

  // A sibling of a bare header, 6 bytes and 2 of padding, has no key and is stepped over.
  const std::string nameless =
      WriteVersionBlock(Resource({{"", "", 0}, {"ProductName", "Addrpeek"}}));
  const size_t bare = nameless.find(std::string("\x08\x00\x00\x00\x01\x00\x00\x00", 8));
  ASSERT_NE(bare, std::string::npos);
  EXPECT_EQ(Lookup(With16(nameless, bare, 6), String("ProductName")), std::string("Addrpeek\0", 9));
  // Keys and headers that the block's end cuts short are read no further than the block: a root
  // whose key has no zero; a last child whose unterminated key begins the name looked for; a root
  // one byte longer than its children, which leaves too little for another header.
  EXPECT_EQ(Lookup(std::string("\x08\x00\x00\x00\x00\x00"
                               "A\x00",
                               8),
                   {}),
            "");
  // The child: 11 bytes, its key "St" and half of "r".
  const std::string cut_child(
      "\x17\x00\x00\x00\x00\x00R\x00\x00\x00\x00\x00\x0B\x00\x00\x00\x01\x00S\x00t\x00r", 23);
  EXPECT_EQ(Lookup(cut_child, {"StringFileInfo"}), "<none>");
  std::string longer = nameless + '\x01';
  longer[0] = static_cast<char>((longer.size()) & 0xFF);
  longer[1] = static_cast<char>(longer.size() >> 8);
  EXPECT_EQ(Lookup(longer, {"Missing"}), "<none>");
  EXPECT_EQ(Lookup(longer, String("ProductName")), std::string("Addrpeek\0", 9));
  // A root of a bare header is a block without values, found whole.
  EXPECT_EQ(Lookup(std::string("\x06\x00\x00\x00\x00\x00", 6), {}), "");

  // A sibling that reaches past its parent, or is shorter than a node's header, ends the search.
  for (const unsigned bad : {0u, 5u, 0xFFFFu}) {
    EXPECT_EQ(Lookup(With16(overrun, comments, bad), String("ProductName")), "<none>") << bad;
  }
}

TEST(FindVersionValue, FindsNothingThatIsNotThere) {
  const std::string block =
      WriteVersionBlock(Resource({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}));
  const Path misses[] = {
      {"StringFileInfo", "040904B0", "ProductName"},
      String("ProductNam"),
      String("ProductNameX"),
      String("ProductName\xC3\xA9"),
      {"StringFileInfo", "041004E4", "ProductName", "Deeper"},
      {"VS_VERSION_INFO"},
  };
  for (const Path& path : misses) {
    EXPECT_EQ(Lookup(block, path), "<none>") << path.back();
  }
}

TEST(FindVersionValue, MalformedBlocksFindNothingOrStayInside) {
  const std::string good =
      WriteVersionBlock(Resource({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}));
  const Path key = String("ProductVersion");

  // A block whose root claims more than there is.
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(Lookup(good.substr(0, length), key), "<none>") << length;
  }

  // Every prefix, its root length claiming just the prefix: the value whole or not at all.
  for (size_t length = 0; length < good.size(); ++length) {
    std::string cut = good.substr(0, length);
    if (length >= 2) {
      cut[0] = static_cast<char>(length & 0xFF);
      cut[1] = static_cast<char>(length >> 8);
    }
    const std::string found = Lookup(cut, key);
    EXPECT_TRUE(found == "<none>" || found == std::string("1.1.0.0\0", 8)) << length;
  }

  // Every 16-bit field set to values that break the nesting: whatever is found lies inside the
  // block, and a field that no node on the way reads leaves the value as it was.
  for (size_t at = 0; at + 1 < good.size(); at += 2) {
    for (const unsigned bad : {0u, 1u, 5u, 6u, 0x7FFFu, 0xFFFFu}) {
      const std::string block = With16(good, at, bad);
      for (const Path& path : {key, Path{"VarFileInfo", "Translation"}}) {
        const std::vector<unsigned char> exact(block.begin(), block.end());
        VersionValue value;
        if (!FindVersionValue(exact.data(), exact.size(), path.data(), path.size(), &value)) {
          continue;
        }
        EXPECT_GE(value.data, exact.data()) << at << " " << bad;
        EXPECT_LE(value.data + value.room, exact.data() + exact.size()) << at << " " << bad;
      }
    }
  }
  // The Translation node's own fields, the last in the block, change nothing of ProductVersion.
  const size_t translation = good.rfind(std::string("T\0r\0a\0n\0", 8)) - 6;
  for (size_t at = translation; at < translation + 6; at += 2) {
    EXPECT_EQ(Lookup(With16(good, at, 0xFFFF), key), std::string("1.1.0.0\0", 8)) << at;
  }
}

// The fixed part holds each of the four version numbers in its own place, file and product alike:
// the most significant 32 bits hold the first two, the major number in the high half.
TEST(WriteVersionBlock, PutsEachVersionNumberInItsPlace) {
  VersionResource resource = Resource({});
  const uint16_t numbers[4] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) resource.version[i] = numbers[i];
  const std::string fixed = Lookup(WriteVersionBlock(resource), {});
  ASSERT_EQ(fixed.size(), 52U);
  const auto field = [&fixed](size_t index) {
    uint32_t value = 0;
    for (int byte = 3; byte >= 0; --byte) {
      value = value << 8 | static_cast<unsigned char>(fixed[4 * index + static_cast<size_t>(byte)]);
    }
    return value;
  };
  EXPECT_EQ(field(0), 0xFEEF04BDU);  // the signature
  EXPECT_EQ(field(2), 0x00010002U);  // file version 1.2
  EXPECT_EQ(field(3), 0x00030004U);  // file version .3.4
  EXPECT_EQ(field(4), 0x00010002U);  // product version 1.2
  EXPECT_EQ(field(5), 0x00030004U);  // product version .3.4
}

}  // namespace
