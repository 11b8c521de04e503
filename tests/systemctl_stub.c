// A stand-in for systemctl in a test's root, where the keyring RPM's scriptlets run it: appends
// its arguments, a line, to /systemctl.log in the root, and prints nothing.
#include <stdio.h>

int main(int argc, char** argv) {
  FILE* log = fopen("/systemctl.log", "a");
  if (log == NULL) return 1;
  for (int i = 1; i < argc; i++) fprintf(log, "%s%s", argv[i], i + 1 < argc ? " " : "\n");
  return fclose(log) == 0 ? 0 : 1;
}
