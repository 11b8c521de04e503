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
    // Write errors stay in the stream's error indicator, which CloseOutput checks.
    if (line_feed == nullptr) {
      (void)fwrite(text, 1, end - text, stdout);
      return;
    }
    (void)fwrite(text, 1, line_feed - text, stdout);
    (void)fwrite("\r\n", 1, 2, stdout);
    text = line_feed + 1;
  }
}

}  // namespace

void PrintText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char inline_buffer[kInlineSize];
  // The analyzer of clang 14 loses track of va_start here; `args` is started just above.
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
  const int length = vsnprintf(inline_buffer, sizeof inline_buffer, format, args);
  va_end(args);

  const size_t size = static_cast<size_t>(length);
  if (length < 0) {
    g_text_output_failed = true;
  } else if (size < sizeof inline_buffer) {
    WriteTranslated(inline_buffer, size);
  } else {
    // Only a long file name in a message gets here.
    char* buffer = static_cast<char*>(malloc(size + 1));
    if (buffer != nullptr && vsnprintf(buffer, size + 1, format, again) == length) {
      WriteTranslated(buffer, size);
    } else {
      g_text_output_failed = true;
    }
    free(buffer);
  }
  va_end(again);
}
