// WTF-8: code points below 0x10000 (lone surrogates included) in one to three bytes, pairs of
// surrogates as the code point they stand for in four.
#include "base/wtf8.h"

#include <cstring>

namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool IsHighSurrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

char* Put(char* out, unsigned code_point) {
  if (code_point < 0x80) {
    *out++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out++ = static_cast<char>(0xC0 | code_point >> 6);
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | code_point >> 12);
    *out++ = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | code_point >> 18);
    *out++ = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

// `unit(i)` gives the i-th code unit. Three bytes a unit are always enough: a pair takes four.
template <typename UnitAt>
HeapPtr<char> Encode(size_t count, UnitAt unit) {
  HeapPtr<char> text = Allocate<char>(3 * count + 1);
  if (!text) return text;
  char* out = text.get();
  for (size_t i = 0; i < count; ++i) {
    unsigned code_point = unit(i);
    if (IsHighSurrogate(code_point) && i + 1 < count && IsLowSurrogate(unit(i + 1))) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    out = Put(out, code_point);
  }
  *out = '\0';
  return text;
}

// Reads the sequence at `text`; sets `length` to the bytes it takes. A byte that starts no
// complete sequence of the shortest form is one byte of U+FFFD.
unsigned Take(const unsigned char* text, size_t* length) {
  const unsigned lead = text[0];
  size_t size = 0;
  unsigned code_point = 0;
  unsigned minimum = 0;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code_point = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code_point = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  }
  *length = 1;
  if (size == 0) return kReplacement;
  for (size_t i = 1; i < size; ++i) {
    if ((text[i] & 0xC0) != 0x80) return kReplacement;
    code_point = code_point << 6 | (text[i] & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF) return kReplacement;
  *length = size;
  return code_point;
}

}  // namespace

HeapPtr<char> EncodeWtf8(const char16_t* units, size_t count) {
  return Encode(count, [units](size_t i) { return unsigned{units[i]}; });
}

HeapPtr<char> EncodeWtf8FromBytes(const unsigned char* bytes, size_t count) {
  return Encode(count,
                [bytes](size_t i) { return bytes[2 * i] | unsigned{bytes[2 * i + 1]} << 8; });
}

HeapPtr<char16_t> DecodeWtf8(const char* text) {
  const size_t size = strlen(text);
  // Never more code units than bytes: only four bytes make two.
  HeapPtr<char16_t> units = Allocate<char16_t>(size + 1);
  if (!units) return units;
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  char16_t* out = units.get();
  for (size_t at = 0; at < size;) {
    size_t length = 0;
    const unsigned code_point = Take(in + at, &length);
    at += length;
    if (code_point >= 0x10000) {
      *out++ = static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(code_point);
    }
  }
  *out = u'\0';
  return units;
}

size_t Utf16PieceLength(const char16_t* units, size_t count, size_t limit) {
  if (count <= limit) return count;
  const bool splits_pair = IsHighSurrogate(units[limit - 1]) && IsLowSurrogate(units[limit]);
  return splits_pair ? limit - 1 : limit;
}
