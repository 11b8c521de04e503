// The form of a Windows path that the system opens at any length: the full path after "\\?\",
// which turns off the system's own clean-up of the name and with it the limit of 260 characters.
#pragma once

#include "base/heap.h"

// Sets `path` to the extended-length form of `name` given `full_path`, the full path that the
// system makes of it (GetFullPathNameW: current folder and drive filled in, "." and ".." resolved,
// "/" made "\", trailing dots and spaces dropped): "\\?\C:\..." for a drive path and
// "\\?\UNC\server\share\..." for "\\server\share\...". Both name what the system would have
// opened for `name`. Returns false when `name` is to be used as typed: it is in "\\?\" or device
// ("\\.\") form already, its full path is neither of the two (a reserved device name such as NUL
// becomes "\\.\NUL"), or memory runs out.
bool ToExtendedLengthPath(const char16_t* name, const char16_t* full_path, HeapPtr<char16_t>* path);
