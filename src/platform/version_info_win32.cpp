// Version information on Windows: the system's version service reads the executable's resource.
#include <windows.h>

#include "platform/version_info.h"

// Forwards to the system's version functions, which report failure as 0. The DWORD handle is
// widened here and narrowed back for the read without loss.
uint32_t GetVersionInfoSize(const char* path, uint64_t* handle) {
  DWORD system_handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &system_handle);
  *handle = system_handle;
  return size;
}

bool GetVersionInfo(const char* path, uint64_t handle, uint32_t size, void* buffer) {
  return GetFileVersionInfoA(path, static_cast<DWORD>(handle), size, buffer) != 0;
}

bool QueryVersionValue(void* buffer, const char* key, const char** value, uint32_t* length) {
  void* found = nullptr;
  UINT found_length = 0;
  // The outputs are assigned only after success, so a missing key leaves the caller's variables
  // untouched.
  if (!VerQueryValueA(buffer, key, &found, &found_length)) return false;
  *value = static_cast<const char*>(found);
  *length = found_length;
  return true;
}
