// File-existence test on POSIX systems: stat follows links, so a dangling link does not exist.
#include "platform/file_exists.h"

#include <sys/stat.h>

bool IsExistingFile(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}
