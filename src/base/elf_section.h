// Finding a named section of an executable in the running system's own ELF class and byte order,
// through positioned reads rather than reading the whole file.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads exactly `size` bytes at `offset` of the file behind `context` into `out`; false otherwise.
using ReadAtFunction = bool (*)(void* context, uint64_t offset, void* out, size_t size);

// Looks up the section called `name` in the file that `read_at` reads, with three reads: the
// header, the section table and the section names. On success sets the file offset and size of
// the section's contents. Returns false for a file that is not ELF of this system's class and byte
// order, a malformed header or table, or no section of that name with contents in the file.
bool FindElfSection(ReadAtFunction read_at, void* context, const char* name, uint64_t* offset,
                    uint64_t* size);
