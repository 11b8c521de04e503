// Conversion of the offset argument to the byte position of the address.
#pragma once

#include <cstddef>
#include <cstdint>

// The value ParseOffset gives for text that is not a number; the driver refuses it whatever its
// origin.
constexpr int32_t kOffsetInvalid = -1;

// Converts `text` (decimal with an optional sign, or hexadecimal after "$", "x", "X", "0x" or "0X",
// leading spaces allowed) to a 32-bit signed offset. Returns kOffsetInvalid for empty text, any
// character outside the number's form, or a value that does not fit in 32 bits.
int32_t ParseOffset(const char* text);

// The longest decimal text of an offset: a minus sign and ten digits.
constexpr size_t kOffsetTextLength = 11;

// Writes `offset` in decimal into `text`, zero-terminated, with a minus sign when it is negative:
// "16", "-7", "-2147483648".
void FormatOffset(int32_t offset, char (&text)[kOffsetTextLength + 1]);
