// What the tool prints, as the end-to-end tests expect it byte for byte.
#pragma once

#include <string>

#include "tool_runner.h"

// The banner and usage text with the product name and version the build gives the executable.
inline std::string Usage(const std::string& name = ADDRPEEK_PRODUCT_NAME,
                         const std::string& version = ADDRPEEK_VERSION) {
  return CrLf(name + " v" + version +
              " utility for MAC address extraction and print\n"
              "USAGE:\n"
              "Addrpeek nomefile offs\n"
              " - nomefile is full path of bynary file containing MAC address\n"
              " - offs is the position offset of MAC address into the file\n");
}
