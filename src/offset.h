// Conversion of the offset argument to the byte position of the address.
#pragma once

#include <cstdint>

// The value ParseOffset gives for text that is not a number; the driver refuses it whatever its
// origin.
constexpr int32_t kOffsetInvalid = -1;

// Converts `text` (decimal with an optional sign, or hexadecimal after "$", "x", "X", "0x" or "0X",
// leading spaces allowed) to a 32-bit signed offset. Returns kOffsetInvalid for empty text, any
// character outside the number's form, or a value that does not fit in 32 bits.
int32_t ParseOffset(const char* text);
