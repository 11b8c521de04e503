// Version information of an executable file: the block of product and file details that the file
// carries, in the layout of a Windows VS_VERSIONINFO resource.
#pragma once

#include <cstdint>

// Returns the size in bytes of the buffer that GetVersionInfo needs for the version information of
// the file at `path`, or 0 when it has none or cannot be read. `handle` receives a value to pass on
// to GetVersionInfo unchanged.
uint32_t GetVersionInfoSize(const char* path, uint64_t* handle);

// Copies the version information of the file at `path` into `buffer`, which holds `size` bytes as
// GetVersionInfoSize gave. Returns false when it could not be read or is malformed.
bool GetVersionInfo(const char* path, uint64_t handle, uint32_t size, void* buffer);

// Looks up `key`, a path such as "\\StringFileInfo\\041004E4\\ProductName", in a buffer filled by
// GetVersionInfo. On success points `value` inside the buffer and sets `length`: for a text, its
// length in single-byte characters with the terminating zero counted as stored; otherwise bytes.
// Returns false when the key is not there.
bool QueryVersionValue(void* buffer, const char* key, const char** value, uint32_t* length);
