// The tool's run, from its command line to its exit status.
#pragma once

#include "command_line.h"

// Runs the tool on `command_line` (the program itself, then its arguments): prints the address,
// or the usage text and the message for the first thing that went wrong, and closes standard
// output. Returns the exit status: 0 when the address was printed and written, 1 otherwise.
int RunAddrpeek(const CommandLine& command_line);
