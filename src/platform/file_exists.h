// File-existence test over the operating system's file metadata.
#pragma once

// True when `name`, taken literally (no wildcard matching), denotes an existing entry that is not
// a directory; false for a missing or empty name, a directory, or a name that cannot be resolved.
bool IsExistingFile(const char* name);
