// Reading the six address bytes at an offset of a file, and their text form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

constexpr size_t kAddressLength = 6;
// Six pairs of hexadecimal digits and five colons.
constexpr size_t kAddressTextLength = kAddressLength * 3 - 1;

using AddressBytes = std::array<unsigned char, kAddressLength>;

enum class ReadOutcome {
  kOffsetTooHigh,  // the input ends before offset + 6
  kReadFailed,     // the size or the six bytes could not be read, or a negative offset passed
                   // the size test
  kRead,           // `bytes` holds the address
};

// Reads the six bytes at `offset` of the open `file` into `bytes` (zeroed first). The size test
// compares 32-bit unsigned values: offset + 6, wrapping, against the size, with sizes of 4 GiB
// and more counted as 0xFFFFFFFF and input that cannot seek as 0. A negative offset never reads
// anything: the size test alone gives kOffsetTooHigh (the wrapped end lies past the size) or
// kReadFailed. Input that cannot seek, or reports a size of 0, is read forward to the offset.
ReadOutcome ReadAddressBytes(InputFile* file, int32_t offset, AddressBytes* bytes);

// Writes the address as "00:1A:2B:3C:4D:5E" into `text`, zero-terminated, in file order.
void FormatAddress(const AddressBytes& bytes, char (&text)[kAddressTextLength + 1]);
