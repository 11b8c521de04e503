// The version block that an ELF executable carries in a section of its own, outside what is
// loaded into memory.
#pragma once

#include "base/elf_section.h"
#include "base/version_block.h"

// Reads the version block from the section named `section` of the ELF file that `read_at` reads
// into `block`. Returns false when the file is not ELF of this system's class and byte order, has
// no such section, or its section is larger than a block can be (64 KiB) or runs past the end of
// the file.
bool ReadElfVersionBlock(ReadAtFunction read_at, void* context, const char* section,
                         VersionBlock* block);
