// Text output on Windows: standard output is in text mode, which writes each line feed as CR LF.
#include <cstdio>

#include "platform/text_output.h"

void ReportClosedPipesAsErrors() {
  // Windows has no such signal: a write to a closed pipe already fails.
}

void PrintText(const char* text) {
  (void)fputs(text, stdout);  // a write error stays in the stream's error indicator
}
