// Text output on POSIX systems: stdio writes bytes unchanged, so line ends are translated here.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/text_output.h"

void IgnoreSignalsOfFailedWrites() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  (void)sigaction(SIGPIPE, &ignore, nullptr);
  (void)sigaction(SIGXFSZ, &ignore, nullptr);
}

void PrintText(const char* text) {
  // Write errors stay in the stream's error indicator, read when the stream is closed.
  while (const char* line_feed = strchr(text, '\n')) {
    (void)fwrite(text, 1, static_cast<size_t>(line_feed - text), stdout);
    (void)fputs("\r\n", stdout);
    text = line_feed + 1;
  }
  (void)fputs(text, stdout);
}

bool FinishTextOutput() {
  const bool flushed = fflush(stdout) == 0 && ferror(stdout) == 0;
  return fclose(stdout) == 0 && flushed;
}
