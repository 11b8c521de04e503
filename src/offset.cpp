// Offset argument conversion: decimal or hexadecimal text to a 32-bit signed value.
#include "offset.h"

namespace {

constexpr uint32_t kDecimalLimit = 214748364;  // above this, one more digit overflows
constexpr uint32_t kHexLimit = 0x0FFFFFFF;     // above this, one more digit overflows
constexpr uint32_t kMaxPositive = 2147483647;
constexpr uint32_t kMaxNegativeMagnitude = 2147483648u;

// Digit values by byte value alone, so that locale and code page never widen the accepted set.
int DecimalDigit(unsigned char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t ParseOffset(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;

  bool negative = false;
  bool hex = false;
  switch (*p) {
    case '-':
      negative = true;
      ++p;
      break;
    case '+':
      ++p;
      break;
    case '$':
    case 'x':
    case 'X':
      hex = true;
      ++p;
      break;
    case '0':
      if (p[1] == 'x' || p[1] == 'X') {
        hex = true;
        p += 2;
      }
      break;
    default:
      break;
  }
  if (*p == '\0') return kOffsetInvalid;

  uint32_t value = 0;
  for (; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (hex) {
      const int digit = HexDigit(c);
      if (digit < 0 || value > kHexLimit) return kOffsetInvalid;
      value = value * 16 + static_cast<uint32_t>(digit);
    } else {
      const int digit = DecimalDigit(c);
      if (digit < 0 || value > kDecimalLimit) return kOffsetInvalid;
      value = value * 10 + static_cast<uint32_t>(digit);
    }
  }

  if (hex) return static_cast<int32_t>(value);  // 80000000 and above read as negative
  if (!negative) return value > kMaxPositive ? kOffsetInvalid : static_cast<int32_t>(value);
  if (value > kMaxNegativeMagnitude) return kOffsetInvalid;
  return static_cast<int32_t>(0u - value);
}

void FormatOffset(int32_t offset, char (&text)[kOffsetTextLength + 1]) {
  // The digits go in from the end; the magnitude of the most negative value fits in 32 bits.
  char digits[kOffsetTextLength];
  size_t count = 0;
  uint32_t magnitude =
      offset < 0 ? 0u - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char* out = text;
  if (offset < 0) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
}
