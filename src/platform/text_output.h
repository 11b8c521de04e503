// Standard output as a text stream: what the tool prints, each line ending in CR LF.
#pragma once

// Makes a write to a closed pipe, or one past the file-size limit, fail with an error, which the
// driver turns into its exit status, rather than end the process with a signal. Call before
// anything is written.
void IgnoreSignalsOfFailedWrites();

// Writes `text` to standard output, each line feed as a carriage return and a line feed. A write
// error is remembered for FinishTextOutput, and nothing more is written after it, so that what a
// reader got is the start of the output, never pieces of it.
void PrintText(const char* text);

// Writes out what is still buffered and closes standard output. Returns false when anything
// printed could not be written (a full disk, a closed pipe, a console that refused it).
bool FinishTextOutput();
