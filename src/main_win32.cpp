// Where a run starts on Windows: the C run-time's wide entry point (the program links with
// -municode), which receives the UTF-16 arguments split by the run-time's rules for main,
// instead of the ANSI copy whose characters the system may have replaced with look-alikes or '?'.
#include "command_line.h"
#include "driver.h"
#include "platform/utf16_win32.h"

// The MinGW run-time expands wildcard characters in arguments when this is not 0, and a run-time
// built with --enable-wildcard makes that its default. A name is taken literally, always.
extern "C" {
int _dowildcard = 0;  // NOLINT(bugprone-reserved-identifier): the run-time's own name
}

int wmain(int argc, wchar_t** argv) {
  return RunAddrpeek(CommandLine(argc, AsUtf16(argv)));
}
