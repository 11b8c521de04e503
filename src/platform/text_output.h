// Standard output as a text stream, the same bytes on every platform.
#pragma once

// Makes a write to a closed pipe fail with an error, which the driver turns into its exit status,
// rather than end the process with a signal. Call before anything is written.
void ReportClosedPipesAsErrors();

// Writes `text` to standard output, each line feed as a carriage return and a line feed. A write
// error stays in the stream's error indicator, which the driver checks when it closes the stream.
void PrintText(const char* text);
