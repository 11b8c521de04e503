// Writer of version blocks in the VS_VERSIONINFO layout: builds the block that Linux builds attach
// to the executable, and the blocks that tests feed to the lookup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VersionString {
  std::string key;
  std::string value;  // single-byte characters, stored as UTF-16
  // Length in characters written in the node; -1 states the value plus its terminating zero.
  int stated_length = -1;
};

struct VersionTable {
  std::string key;  // language and code page as eight hexadecimal digits, such as "041004E4"
  std::vector<VersionString> strings;
};

struct VersionResource {
  uint16_t file_version[4] = {};
  uint16_t product_version[4] = {};
  uint32_t file_os = 0;
  uint32_t file_type = 0;
  std::vector<VersionTable> tables;
  // Language in the low 16 bits, code page in the high 16 bits.
  std::vector<uint32_t> translations;
};

// Returns the block for `resource`: the fixed file information, a StringFileInfo node with one
// node per table, and a VarFileInfo node with the translations.
std::vector<unsigned char> WriteVersionBlock(const VersionResource& resource);
