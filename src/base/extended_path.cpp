// Extended-length paths: the prefix that lets Windows open a name of any length.
#include "base/extended_path.h"

#include <cstring>
#include <string_view>

namespace {

bool StartsWith(const char16_t* text, const char16_t* prefix) {
  for (; *prefix != u'\0'; ++text, ++prefix) {
    if (*text != *prefix) return false;
  }
  return true;
}

bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "\\?\" and "\\.\": forms that the system takes without clean-up. Its full paths always
// have backslashes; forward slashes in a name are cleaned up like any other.
bool IsDevicePath(const char16_t* path) {
  return StartsWith(path, u"\\\\?\\") || StartsWith(path, u"\\\\.\\");
}

// Returns `prefix` followed by `rest`, or null when memory runs out.
HeapPtr<char16_t> Join(const char16_t* prefix, const char16_t* rest) {
  const size_t prefix_length = std::char_traits<char16_t>::length(prefix);
  const size_t rest_length = std::char_traits<char16_t>::length(rest);
  HeapPtr<char16_t> joined = Allocate<char16_t>(prefix_length + rest_length + 1);
  if (!joined) return joined;
  memcpy(joined.get(), prefix, prefix_length * sizeof(char16_t));
  memcpy(joined.get() + prefix_length, rest, (rest_length + 1) * sizeof(char16_t));
  return joined;
}

}  // namespace

bool ToExtendedLengthPath(const char16_t* name, const char16_t* full_path,
                          HeapPtr<char16_t>* path) {
  if (IsDevicePath(name) || IsDevicePath(full_path)) return false;
  if (IsDriveLetter(full_path[0]) && full_path[1] == u':' && full_path[2] == u'\\') {
    *path = Join(u"\\\\?\\", full_path);
  } else if (StartsWith(full_path, u"\\\\") && full_path[2] != u'\0' && full_path[2] != u'\\') {
    *path = Join(u"\\\\?\\UNC\\", full_path + 2);
  } else {
    return false;
  }
  return *path != nullptr;
}
