// Where a run starts on POSIX systems: the arguments are bytes, as main receives them.
#include "command_line.h"
#include "driver.h"

int main(int argc, char** argv) {
  return RunAddrpeek(CommandLine(argc, argv));
}
