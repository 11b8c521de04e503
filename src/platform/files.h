// The file named on the command line: the existence test and the open, over the system's own
// file services.
#pragma once

#include <cstdio>

// True when `name`, taken literally (no wildcard matching), denotes an existing entry that is not
// a directory; false for a missing or empty name, a directory, or a name that cannot be resolved.
bool IsExistingFile(const char* name);

// Opens the file `name` for binary reading. Returns null when it cannot be opened.
FILE* OpenForReading(const char* name);
