// UTF-16 texts as Windows' own calls take them. There wchar_t is one UTF-16 code unit, so the
// tool's char16_t texts and the system's wchar_t texts are the same bytes under two types.
#pragma once

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds one UTF-16 code unit");

// Returns `text` as the system's calls take it.
inline const wchar_t* AsWide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

// Returns `buffer` as the system's calls fill it.
inline wchar_t* AsWide(char16_t* buffer) {
  return reinterpret_cast<wchar_t*>(buffer);
}

// Returns the system's `text` as the tool's UTF-16.
inline const char16_t* AsUtf16(const wchar_t* text) {
  return reinterpret_cast<const char16_t*>(text);
}

// Returns the system's array of texts as the tool's UTF-16 texts.
inline const char16_t* const* AsUtf16(const wchar_t* const* texts) {
  return reinterpret_cast<const char16_t* const*>(texts);
}
