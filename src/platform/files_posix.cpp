// Files on POSIX systems: a name is bytes, used as they are. stat follows links, so a dangling
// link does not exist.
#include <sys/stat.h>

#include "platform/files.h"

bool IsExistingFile(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}

FILE* OpenForReading(const char* name) {
  return fopen(name, "rb");
}
