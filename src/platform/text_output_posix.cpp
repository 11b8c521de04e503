// Text output on POSIX systems: stdio does no line-end translation here, so it is done by hand.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text_output.h"
#include "platform/text_output_state.h"

namespace {

constexpr size_t kInlineSize = 1024;

void WriteTranslated(const char* text, size_t length) {
  const char* end = text + length;
  while (text < end) {
    const char* line_feed = static_cast<const char*>(memchr(text, '\n', end - text));
    if (line_feed == nullptr) {
      fwrite(text, 1, end - text, stdout);
      return;
    }
    fwrite(text, 1, line_feed - text, stdout);
    fwrite("\r\n", 1, 2, stdout);
    text = line_feed + 1;
  }
}

}  // namespace

void PrintText(const char* format, ...) {
  char inline_buffer[kInlineSize];
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(inline_buffer, sizeof inline_buffer, format, args);
  va_end(args);
  if (length < 0) {
    g_text_output_failed = true;
    return;
  }
  const size_t size = static_cast<size_t>(length);
  if (size < sizeof inline_buffer) {
    WriteTranslated(inline_buffer, size);
    return;
  }

  // Only a long file name in a message gets here.
  char* buffer = static_cast<char*>(malloc(size + 1));
  if (buffer == nullptr) {
    g_text_output_failed = true;
    return;
  }
  va_start(args, format);
  vsnprintf(buffer, size + 1, format, args);
  va_end(args);
  WriteTranslated(buffer, size);
  free(buffer);
}
