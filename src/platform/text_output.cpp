// Closing standard output, shared by every platform's text output.
#include "platform/text_output.h"

#include <cstdio>

#include "platform/text_output_state.h"

bool g_text_output_failed = false;

bool CloseOutput() {
  const bool flushed = fflush(stdout) == 0 && ferror(stdout) == 0;
  const bool closed = fclose(stdout) == 0;
  return flushed && closed && !g_text_output_failed;
}
