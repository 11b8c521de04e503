// The command line on Windows: the C run-time splits the UTF-16 command line for main exactly as
// it split the ANSI copy, whose characters the system may have replaced with look-alikes or '?'.
#include <cstdlib>
#include <cwchar>

#include "platform/command_line.h"
#include "platform/utf16_win32.h"
#include "wtf8.h"

namespace {

struct StartupInfo {
  int new_mode;
};

}  // namespace

// The C run-time's own service, which its start-up calls for wmain; the name is the run-time's.
extern "C" int __wgetmainargs(  // NOLINT(bugprone-reserved-identifier)
    int* argc, wchar_t*** argv, wchar_t*** environment, int expand_wildcards, StartupInfo* info);

// main's own arguments are the ANSI copy, which is not used.
CommandLine::CommandLine(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo info{0};
  (void)__wgetmainargs(&count, &wide, &environment, 0, &info);
  if (wide == nullptr || count < 1) return;

  arguments_ = static_cast<char**>(calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
  if (arguments_ == nullptr) return;
  owned_ = true;
  for (int i = 0; i < count; ++i) {
    arguments_[i] = EncodeWtf8(AsUtf16(wide[i]), wcslen(wide[i])).release();
    if (arguments_[i] == nullptr) return;
  }
  count_ = count;
}
