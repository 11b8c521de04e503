// Text output on Windows: texts in the ANSI code page, as the console and files have always had
// them, and standard output in text mode, which writes each line feed as CR LF.
#include <windows.h>

#include <cstdio>

#include "platform/text_output.h"
#include "platform/utf16_win32.h"
#include "wtf8.h"

namespace {

bool IsAscii(const char* text) {
  for (; *text != '\0'; ++text) {
    if ((static_cast<unsigned char>(*text) & 0x80) != 0) return false;
  }
  return true;
}

}  // namespace

void ReportClosedPipesAsErrors() {
  // Windows has no such signal: a write to a closed pipe already fails.
}

void PrintText(const char* text) {
  // Write errors stay in the stream's error indicator. A text that cannot be converted for want
  // of memory is a name or the banner, printed only by runs that fail anyway.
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
