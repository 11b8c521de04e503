// Finding a named section in an ELF file through positioned reads, without reading the whole file.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads exactly `size` bytes at `offset` of the file behind `context` into `out`; false otherwise.
using ReadAtFunction = bool (*)(void* context, uint64_t offset, void* out, size_t size);

// Looks up the section called `name` in the ELF file (32- or 64-bit, either byte order) that
// `read_at` reads. On success sets the file offset and size of the section's contents. Returns
// false for a file that is not ELF, a malformed header or table, or no such section with contents.
bool FindElfSection(ReadAtFunction read_at, void* context, const char* name, uint64_t* offset,
                    uint64_t* size);
