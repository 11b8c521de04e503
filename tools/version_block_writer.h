// Version blocks in the layout of a Windows VS_VERSIONINFO resource: the block that Linux builds
// attach to the executable, and the crafted blocks that tests feed to the lookup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VersionString {
  std::string name;
  std::string value;  // single-byte characters, stored as UTF-16
  // Characters written as the node's value length; -1 states the value and its terminating zero.
  int stated_length = -1;
};

struct VersionResource {
  uint16_t version[4] = {};  // file and product version of the fixed part
  std::string table;         // the string table's key: language and code page, "041004E4"
  std::vector<VersionString> strings;
};

// Returns the block: the fixed part, a StringFileInfo node holding the one table, and a VarFileInfo
// node whose translation is the table's language and code page.
std::string WriteVersionBlock(const VersionResource& resource);

// Returns addrpeek's own version resource, as the build defines it.
VersionResource ProductVersionResource();
