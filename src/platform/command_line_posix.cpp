// The command line on POSIX systems: arguments are bytes, and main already has them.
#include "platform/command_line.h"

CommandLine::CommandLine(int argc, char** argv) : count_(argc), arguments_(argv) {}
