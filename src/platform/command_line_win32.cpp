// The command line on Windows: the C run-time's wide entry point splits the UTF-16 command line
// by its rules for main, and main receives those arguments instead of the ANSI copy, whose
// characters the system may have replaced with look-alikes or '?'.
#include <cstdlib>
#include <cwchar>

#include "platform/command_line.h"
#include "platform/utf16_win32.h"
#include "wtf8.h"

int main(int argc, char** argv);

// The entry point that the C run-time calls in a program linked with -municode. It only hands the
// UTF-16 arguments on to main, where every run starts; CommandLine reads them back as UTF-16.
int wmain(int argc, wchar_t** argv) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // main is called once, as the run-time would
  return main(argc, reinterpret_cast<char**>(argv));
#pragma GCC diagnostic pop
}

CommandLine::CommandLine(int argc, char** argv) {
  auto* const* wide = reinterpret_cast<wchar_t* const*>(argv);
  if (wide == nullptr || argc < 1) return;

  arguments_ = static_cast<char**>(calloc(static_cast<size_t>(argc) + 1, sizeof(char*)));
  if (arguments_ == nullptr) return;
  owned_ = true;
  for (int i = 0; i < argc; ++i) {
    arguments_[i] = EncodeWtf8(AsUtf16(wide[i]), wcslen(wide[i])).release();
    if (arguments_[i] == nullptr) return;
  }
  count_ = argc;
}
