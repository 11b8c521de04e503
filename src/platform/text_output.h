// Standard output as a text stream, the same bytes on every platform.
#pragma once

#if defined(__GNUC__)
#define ADDRPEEK_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define ADDRPEEK_PRINTF_FORMAT
#endif

// Formats like printf and writes the result to standard output, each line feed going out as a
// carriage return and a line feed. A failure is remembered for CloseOutput.
void PrintText(const char* format, ...) ADDRPEEK_PRINTF_FORMAT;

// Flushes and closes standard output. Returns false when anything printed was lost: a failed
// format, a write error (a full disk, a closed pipe) or a failed close.
bool CloseOutput();
