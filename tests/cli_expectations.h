// What the end-to-end tests feed the tool and what it prints, as they expect it byte for byte.
#pragma once

#include <string>

#include "tool_runner.h"

// The address the fixtures hold, and how the tool prints it.
inline const std::string kAddress("\x00\x1A\x2B\x3C\x4D\x5E", 6);
inline const std::string kAddressText = "00:1A:2B:3C:4D:5E";

// `count` bytes that are no part of an address.
inline std::string Filler(size_t count) {
  return std::string(count, '\xEE');
}

// A file's contents with `address` at offset 16.
inline std::string AddressFile(const std::string& address = kAddress) {
  return Filler(16) + address;
}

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

// How a message shows `text` (UTF-8): the Windows program in its ANSI code page, Windows-1252 in
// the tests' Wine, with '?' for each UTF-16 unit it lacks; the Linux program byte for byte.
inline std::string Shown(const std::string& text) {
  if (!IsWindowsTool()) return text;
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t j = 1; j < length; ++j) code_point = code_point << 6 | (text[i + j] & 0x3F);
    i += length;
    // Each UTF-16 unit the code page lacks is one '?': two for a character beyond U+FFFF.
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
      shown += static_cast<char>(code_point);
    } else {
      shown += code_point > 0xFFFF ? "??" : "?";
    }
  }
  return shown;
}

// The usage text and the message for a file argument that names nothing to read.
inline std::string NoFile(const std::string& name) {
  return Usage() + CrLf("FILE " + Shown(name) + " DON'T EXIST\n\n");
}

// The usage text and the message for an offset argument that is not a number.
inline std::string BadOffset(const std::string& offset) {
  return Usage() + CrLf("OFFSET " + Shown(offset) + " BAD\n\n");
}

// The usage text and the message for an offset past the input's end.
inline std::string TooHigh(const std::string& offset) {
  return Usage() + CrLf("OFFSET " + offset + " TOO HIGH\n\n");
}
