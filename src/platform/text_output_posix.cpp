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

namespace {

// Writes `size` bytes of `text`, unless an earlier write failed. Write errors stay in the stream's
// error indicator, read when the stream is closed.
void Put(const char* text, size_t size) {
  if (ferror(stdout) == 0) (void)fwrite(text, 1, size, stdout);
}

}  // namespace

void PrintText(const char* text) {
  while (const char* line_feed = strchr(text, '\n')) {
    Put(text, static_cast<size_t>(line_feed - text));
    Put("\r\n", 2);
    text = line_feed + 1;
  }
  Put(text, strlen(text));
}

bool FinishTextOutput() {
  const bool flushed = fflush(stdout) == 0 && ferror(stdout) == 0;
  return fclose(stdout) == 0 && flushed;
}
