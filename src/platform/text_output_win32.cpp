// Text output on Windows. A console is given UTF-16, so that a name in any script shows as typed;
// a file or a pipe gets the texts in the ANSI code page, which scripts that read it expect,
// through standard output in text mode, which writes each line feed as CR LF.
#include <windows.h>

#include <cstdio>

#include "base/wtf8.h"
#include "platform/text_output.h"
#include "platform/utf16_win32.h"

namespace {

// The most UTF-16 code units handed to the console in one call.
constexpr size_t kConsolePiece = 8192;

// Set when the console refused a text; standard output's own errors stay in its error indicator.
bool console_write_failed = false;

bool IsAscii(const char* text) {
  for (; *text != '\0'; ++text) {
    if ((static_cast<unsigned char>(*text) & 0x80) != 0) return false;
  }
  return true;
}

// The console that standard output is, or null when it is a file, a pipe or nothing.
HANDLE Console() {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    return nullptr;
  }
  return handle;
}

// Writes `text` to the console as UTF-16, each line feed as CR LF; false when it is refused.
bool WriteToConsole(HANDLE console, const char* text) {
  const HeapPtr<char16_t> wide = DecodeWtf8(text);
  if (!wide) return false;
  size_t length = 0;
  size_t line_feeds = 0;
  for (; wide.get()[length] != u'\0'; ++length) line_feeds += wide.get()[length] == u'\n' ? 1 : 0;
  const HeapPtr<char16_t> lines = Allocate<char16_t>(length + line_feeds);
  if (!lines) return false;
  char16_t* out = lines.get();
  for (size_t i = 0; i < length; ++i) {
    if (wide.get()[i] == u'\n') *out++ = u'\r';
    *out++ = wide.get()[i];
  }
  // In pieces: older consoles refuse a single write of 64 KiB or more, and a name can be 32,767
  // characters, each of which may need a line feed's CR too.
  const char16_t* next = lines.get();
  for (size_t left = static_cast<size_t>(out - lines.get()); left > 0;) {
    const size_t piece = Utf16PieceLength(next, left, kConsolePiece);
    DWORD written = 0;
    if (!WriteConsoleW(console, AsWide(next), static_cast<DWORD>(piece), &written, nullptr) ||
        written == 0) {
      return false;
    }
    next += written;
    left -= written;
  }
  return true;
}

// Writes `text` to standard output in the ANSI code page.
void WriteToStream(const char* text) {
  // Write errors stay in the stream's error indicator. A text that cannot be converted for want
  // of memory is a name or the banner, printed only by runs that fail anyway.
  if (ferror(stdout) != 0) return;
  if (IsAscii(text)) {
    (void)fputs(text, stdout);
    return;
  }
  const HeapPtr<char16_t> wide = DecodeWtf8(text);
  if (!wide) return;
  // A character the code page lacks becomes '?', never a look-alike of another one. UTF-8 as the
  // code page holds every character and takes no such flag.
  const UINT code_page = GetACP();
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* replacement = code_page == CP_UTF8 ? nullptr : "?";
  const int size = WideCharToMultiByte(code_page, flags, AsWide(wide.get()), -1, nullptr, 0,
                                       replacement, nullptr);
  if (size <= 0) return;
  const HeapPtr<char> narrow = Allocate<char>(static_cast<size_t>(size));
  if (!narrow) return;
  if (WideCharToMultiByte(code_page, flags, AsWide(wide.get()), -1, narrow.get(), size, replacement,
                          nullptr) != size) {
    return;
  }
  (void)fputs(narrow.get(), stdout);
}

}  // namespace

void IgnoreSignalsOfFailedWrites() {
  // Windows has no such signals: a write to a closed pipe or a full disk already fails.
}

void PrintText(const char* text) {
  HANDLE console = Console();
  if (console == nullptr) {
    WriteToStream(text);
    return;
  }
  if (console_write_failed) return;
  // Whatever stdio still holds goes first, so that texts keep their order.
  if (fflush(stdout) != 0 || !WriteToConsole(console, text)) console_write_failed = true;
}

bool FinishTextOutput() {
  const bool flushed = fflush(stdout) == 0 && ferror(stdout) == 0;
  return fclose(stdout) == 0 && flushed && !console_write_failed;
}
