// Version block lookup on blocks made by the writer: keys, value kinds and malformed blocks.
#include "platform/version_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "version_block_writer.h"

namespace {

VersionResource Resource(std::vector<VersionString> strings, std::string table = "041004E4") {
  VersionResource resource;
  resource.file_version[0] = 1;
  resource.tables.push_back({std::move(table), std::move(strings)});
  resource.translations.push_back(0x04E40410);
  return resource;
}

// A buffer as the lookup expects it: the block, then as much room again.
std::vector<unsigned char> Buffer(const VersionResource& resource) {
  std::vector<unsigned char> buffer = WriteVersionBlock(resource);
  buffer.resize(buffer.size() * 2, 0xCC);
  return buffer;
}

// Returns the value at `key` as text, or "<none>" when the lookup fails.
std::string Lookup(std::vector<unsigned char>* buffer, const char* key) {
  const char* value = nullptr;
  uint32_t length = 0;
  if (!QueryVersionBlock(buffer->data(), buffer->size(), key, &value, &length)) return "<none>";
  return std::string(value, length);
}

TEST(QueryVersionBlock, FindsValuesByKeyPath) {
  std::vector<unsigned char> buffer = Buffer(Resource({{"ProductName", "Addrpeek"},
                                                       {"ProductVersion", "1.1.0.0"},
                                                       {"Empty", ""},
                                                       {"Unstated", "x", 0},
                                                       {"Wide", "caf\xE9"}}));
  const std::string with_zero("Addrpeek\0", 9);
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\ProductName"), with_zero);
  EXPECT_EQ(Lookup(&buffer, "\\stringfileinfo\\041004e4\\PRODUCTNAME"), with_zero);
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\ProductVersion"),
            std::string("1.1.0.0\0", 8));
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\Empty"), std::string("\0", 1));
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\Unstated"), "");
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\Wide"), std::string("caf\xE9\0", 5));
  EXPECT_EQ(Lookup(&buffer, "\\VarFileInfo\\Translation"), std::string("\x10\x04\xE4\x04", 4));
  EXPECT_EQ(Lookup(&buffer, "\\").substr(0, 4), "\xBD\x04\xEF\xFE");

  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\040904B0\\ProductName"), "<none>");
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\ProductNam"), "<none>");
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\ProductNameX"), "<none>");
  EXPECT_EQ(Lookup(&buffer, "\\StringFileInfo\\041004E4\\ProductName\\Deeper"), "<none>");
}

TEST(QueryVersionBlock, EarlierResultsStayValidAfterLaterLookups) {
  std::vector<unsigned char> buffer =
      Buffer(Resource({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}));
  const char* name = nullptr;
  const char* version = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(QueryVersionBlock(buffer.data(), buffer.size(),
                                "\\StringFileInfo\\041004E4\\ProductName", &name, &length));
  ASSERT_TRUE(QueryVersionBlock(buffer.data(), buffer.size(),
                                "\\StringFileInfo\\041004E4\\ProductVersion", &version, &length));
  EXPECT_STREQ(name, "Addrpeek");
  EXPECT_STREQ(version, "1.1.0.0");
}

TEST(QueryVersionBlock, MalformedBlocksFindNothingAndStayInBounds) {
  const std::vector<unsigned char> good =
      WriteVersionBlock(Resource({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}));
  const char* key = "\\StringFileInfo\\041004E4\\ProductVersion";

  // Every prefix, its root length claiming the prefix: the value is found whole or not at all.
  for (size_t length = 0; length < good.size(); ++length) {
    std::vector<unsigned char> buffer(good.begin(), good.begin() + length);
    if (length >= 2) {
      buffer[0] = static_cast<unsigned char>(length & 0xFF);
      buffer[1] = static_cast<unsigned char>(length >> 8);
    }
    buffer.resize(length * 2);
    const std::string found = Lookup(&buffer, key);
    EXPECT_TRUE(found == "<none>" || found == std::string("1.1.0.0\0", 8)) << length;
  }

  // Every 16-bit field set to values that break the nesting: whatever is found lies in the buffer.
  for (size_t at = 0; at + 1 < good.size(); at += 2) {
    for (const unsigned bad : {0u, 1u, 5u, 0x7FFFu, 0xFFFFu}) {
      std::vector<unsigned char> buffer = good;
      buffer[at] = static_cast<unsigned char>(bad & 0xFF);
      buffer[at + 1] = static_cast<unsigned char>(bad >> 8);
      buffer.resize(good.size() * 2);
      const char* value = nullptr;
      uint32_t length = 0;
      if (!QueryVersionBlock(buffer.data(), buffer.size(), key, &value, &length)) continue;
      const char* begin = reinterpret_cast<const char*>(buffer.data());
      EXPECT_TRUE(value >= begin && value + length <= begin + buffer.size())
          << "field at " << at << " set to " << bad;
    }
  }

  // A root length above half the buffer is refused rather than trusted.
  std::vector<unsigned char> small = good;
  EXPECT_EQ(Lookup(&small, key), "<none>");
}

}  // namespace
