// Fuzzer for the offset conversion. Besides crashes it checks properties that catch wrong results:
// decimal texts of any 32-bit value convert back to it, texts with a byte outside the number
// forms are refused, and nothing past the text's end changes the result.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "offset.h"

namespace {

void Require(bool condition, const char* what, const std::string& text) {
  if (condition) return;
  (void)fprintf(stderr, "offset fuzzer: %s for text \"%s\"\n", what, text.c_str());
  abort();
}

bool AllowedByte(unsigned char c) {
  return c == ' ' || c == '+' || c == '-' || c == '$' || c == 'x' || c == 'X' ||
         (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The input read as a value and a layout: leading blanks, leading zeros and the sign's form.
void CheckDecimalRoundTrip(const uint8_t* data, size_t size) {
  if (size < 6) return;
  int32_t value;
  memcpy(&value, data, sizeof value);
  if (value == kOffsetInvalid) return;
  const size_t blanks = data[4] % 8;
  const size_t zeros = data[5] % 16;
  const bool plus = value >= 0 && size > 6 && (data[6] & 1);
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  const std::string text = std::string(blanks, ' ') +
                           (value < 0 ? "-"
                            : plus    ? "+"
                                      : "") +
                           std::string(zeros, '0') + std::to_string(magnitude);
  Require(ParseOffset(text.c_str()) == value, "decimal text does not convert back", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDecimalRoundTrip(data, size);

  // The input as the argument's text, up to its first zero byte, in a buffer exactly that long.
  const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
  char* exact = static_cast<char*>(malloc(length + 1));
  memcpy(exact, data, length);
  exact[length] = '\0';
  const std::string text(exact, length);
  const int32_t result = ParseOffset(exact);
  free(exact);

  for (size_t i = 0; i < length; ++i) {
    if (!AllowedByte(data[i])) {
      Require(result == kOffsetInvalid, "text with a foreign byte accepted", text);
      break;
    }
  }

  // The same text followed by other bytes after its end.
  std::string padded = text;
  padded.push_back('\0');
  padded.append("7$x-");
  Require(ParseOffset(padded.c_str()) == result, "bytes after the end change the result", text);
  return 0;
}
