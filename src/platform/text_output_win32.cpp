// Text output on Windows: standard output opens in text mode, which already writes CR LF.
#include <cstdarg>
#include <cstdio>

#include "platform/text_output.h"
#include "platform/text_output_state.h"

void PrintText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (vfprintf(stdout, format, args) < 0) g_text_output_failed = true;
  va_end(args);
}
