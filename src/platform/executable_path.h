// The path of the running executable, as the operating system knows it.
#pragma once

// Returns a path that opens the running executable whatever was typed to start it (a relative
// path, a name found through PATH, a link). Returns an empty text when the system cannot tell.
const char* ExecutablePath();
