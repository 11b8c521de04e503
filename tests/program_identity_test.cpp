// Program identity from version blocks made by the writer: each field found or left at its
// default, independently of the other.
#include "identity/program_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "version_block_writer.h"
#include "version_lookup.h"
#include "version_resource.h"

namespace {

std::string Block(std::vector<VersionString> strings, std::string table = kStringTable) {
  VersionResource resource;
  resource.table = std::move(table);
  resource.strings = std::move(strings);
  return WriteVersionBlock(resource);
}

// The same block with the UTF-16 unit `from` (an ASCII character) of its texts made `to`.
std::string WithUnit(std::string block, char from, uint16_t to) {
  const size_t at = block.find(std::string(1, from) + '\0');
  if (at != std::string::npos) {
    block[at] = static_cast<char>(to & 0xFF);
    block[at + 1] = static_cast<char>(to >> 8);
  }
  return block;
}

// The same block with the node called `name` marked as binary data instead of text.
std::string AsBinary(std::string block, const std::string& name) {
  block[NodeOf(block, name) + 4] = '\0';  // the low byte of the node's type
  return block;
}

// The same block with the node of ProductVersion cut to `length` bytes.
std::string EndingAt(std::string block, unsigned length) {
  block[NodeOf(block, "ProductVersion")] = static_cast<char>(length);
  return block;
}

// The same block ending `units` characters into the value of ProductVersion, with every node on
// the way to it, the root included, ending there too.
std::string CutInsideTheVersion(const std::string& block, size_t units) {
  // Header, key and its zero: 36 bytes, where the value starts.
  std::string cut = block.substr(0, NodeOf(block, "ProductVersion") + 36 + 2 * units);
  for (const char* key : {"VS_VERSION_INFO", "StringFileInfo", kStringTable, "ProductVersion"}) {
    const size_t at = NodeOf(cut, key);
    cut[at] = static_cast<char>((cut.size() - at) & 0xFF);
    cut[at + 1] = static_cast<char>((cut.size() - at) >> 8);
  }
  return cut;
}

// The identity in `block`, which lies in a buffer of its exact size, so that a sanitizer sees a
// read past its end.
ProgramIdentity Identity(const std::string& block) {
  const std::vector<unsigned char> exact(block.begin(), block.end());
  return IdentityFromVersionBlock(exact.data(), exact.size());
}

TEST(IdentityFromVersionBlock, TakesEachFieldFromTheStringTableOrKeepsItsDefault) {
  struct IdentityCase {
    const char* what;
    std::string block;
    std::string name;
    std::string version;
  };
  const IdentityCase cases[] = {
      {"the product's own resource", WriteVersionBlock(ProductVersionResource()),
       ADDRPEEK_PRODUCT_NAME, ADDRPEEK_VERSION},
      {"another language only",
       Block({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}, "040904B0"), "", "0"},
      {"name without version", Block({{"ProductName", "Addrpeek"}}), "Addrpeek", "0"},
      {"version without name", Block({{"ProductVersion", "2.0"}}), "", "2.0"},
      {"zero-length version", Block({{"ProductName", "A"}, {"ProductVersion", "", 0}}), "A", "0"},
      {"empty version with its zero", Block({{"ProductName", "A"}, {"ProductVersion", ""}}), "A",
       ""},
      {"stated length shorter than the text", Block({{"ProductVersion", "1.1.0.0", 3}}), "", "1.1"},
      {"stated length two units short", Block({{"ProductVersion", "1.1.0.0", 6}}), "", "1.1.0."},
      // The node ends 6 bytes into the value, which states 4 units: the node does not cut it.
      {"a stated length and a node both shorter than the text",
       EndingAt(Block({{"ProductVersion", "1.1.0.0", 4}}), 42), "", "1.1."},
      {"a zero inside the stated length", Block({{"ProductVersion", std::string("1.1\0junk", 8)}}),
       "", "1.1"},
      // The system's lookup does not look at the type, nor at a stated length past the node.
      {"a name stored as binary data",
       AsBinary(Block({{"ProductName", "Addrpeek"}, {"ProductVersion", "2.0"}}), "ProductName"),
       "Addrpeek", "2.0"},
      {"an earlier sibling whose value overruns it",
       Block({{"Comments", "x", 200}, {"ProductName", "Addrpeek"}, {"ProductVersion", "2.0"}}),
       "Addrpeek", "2.0"},
      {"a length in bytes where characters belong", Block({{"ProductVersion", "1.1.0.0", 16}}), "",
       "1.1.0.0"},
      {"a node whose length stops inside its own value",
       EndingAt(Block({{"ProductVersion", "1.1"}}), 40), "", "1.1"},
      {"a text that the block's end cuts before its zero",
       CutInsideTheVersion(Block({{"ProductVersion", "1.1.0.0"}}), 3), "", "1.1"},
      // The stated length, 3 units, against the 2 and the 4 that the block's end leaves.
      {"a stated length that the block's end cuts",
       CutInsideTheVersion(Block({{"ProductVersion", "1.1.0.0", 3}}), 2), "", "1."},
      {"a stated length shorter than what the block holds",
       CutInsideTheVersion(Block({{"ProductVersion", "1.1.0.0", 3}}), 4), "", "1.1"},
      {"a text that would start where the block ends",
       CutInsideTheVersion(Block({{"ProductVersion", "1.1.0.0"}}), 0), "", ""},
      {"characters beyond ASCII, in UTF-8", Block({{"ProductName", "Caf\xE9"}}), "Caf\xC3\xA9",
       "0"},
      // Only a whole unit of zero ends a text: U+0100 has a zero low byte, U+4E00 too.
      {"units with a zero byte",
       WithUnit(WithUnit(Block({{"ProductName", "A#%B"}}), '#', 0x0100), '%', 0x4E00),
       "A\xC4\x80\xE4\xB8\x80"
       "B",
       "0"},
      {"no version block at all", "", "", "0"},
  };
  for (const IdentityCase& c : cases) {
    const ProgramIdentity identity = Identity(c.block);
    EXPECT_EQ(std::string(identity.product_name), c.name) << c.what;
    EXPECT_EQ(std::string(identity.product_version), c.version) << c.what;
  }
}

TEST(IdentityFromVersionBlock, ABlockCutShortGivesTheDefaults) {
  const std::string block = WriteVersionBlock(ProductVersionResource());
  for (size_t length = 0; length < block.size(); ++length) {
    const ProgramIdentity identity = Identity(block.substr(0, length));
    EXPECT_STREQ(identity.product_name, "") << length;
    EXPECT_STREQ(identity.product_version, "0") << length;
  }
}

}  // namespace
