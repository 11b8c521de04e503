// Where the running program's version block comes from: a section of its own executable file on
// Linux, the version resource of its loaded image on Windows.
#pragma once

#include "base/version_block.h"

// Finds the running program's version block and sets `block`. Returns false when there is none
// or it cannot be read.
bool ReadProgramVersionBlock(VersionBlock* block);
