// addrpeek's driver: checks the arguments in order, reads the address and prints it, or prints
// the usage text and the message for the first thing that went wrong, and picks the exit status.
#include "driver.h"

#include <cstdint>
#include <cstdio>

#include "address.h"
#include "command_line.h"
#include "identity/program_identity.h"
#include "offset.h"
#include "platform/files.h"
#include "platform/text_output.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExpectedArgumentCount = 3;  // the program itself, the file and the offset

// The banner and usage text. The identity is read here and only here, so that a run that finds
// its address never reads its own executable. The words, misspelling and Italian included, are the
// tool's own, which scripts and users know: they stay as they are.
void PrintUsage() {
  const ProgramIdentity identity = LoadProgramIdentity();
  PrintText(identity.product_name);
  PrintText(" v");
  PrintText(identity.product_version);
  PrintText(
      " utility for MAC address extraction and print\n"
      "USAGE:\n"
      "Addrpeek nomefile offs\n"
      " - nomefile is full path of bynary file containing MAC address\n"
      " - offs is the position offset of MAC address into the file\n");
}

// A message: its fixed words around the value it carries.
void PrintMessage(const char* before, const char* value, const char* after) {
  PrintText(before);
  PrintText(value);
  PrintText(after);
}

void PrintAddress(const AddressBytes& bytes) {
  char text[kAddressTextLength + 1];
  FormatAddress(bytes, text);
  PrintText(text);
}

int Run(int argc, char* const* argv) {
  if (argc != kExpectedArgumentCount) {
    PrintUsage();
    return kExitFailure;
  }

  const char* file_name = argv[1];
  const int32_t offset = ParseOffset(argv[2]);
  // With a valid offset the file is opened at once: a file that opens exists. Only a failed open
  // asks whether the name exists, which tells the two messages apart.
  InputFile file;
  const bool opened = offset != kOffsetInvalid && file.Open(file_name);
  if (!opened && !IsExistingFile(file_name)) {
    PrintUsage();
    PrintMessage("FILE ", file_name, " DON'T EXIST\n\n");
    return kExitFailure;
  }
  if (offset == kOffsetInvalid) {
    PrintUsage();
    PrintMessage("OFFSET ", argv[2], " BAD\n\n");
    return kExitFailure;
  }
  if (!opened) {
    PrintMessage("ERROR opening ", file_name, "\n\n");
    return kExitFailure;
  }

  AddressBytes bytes;
  switch (ReadAddressBytes(&file, offset, &bytes)) {
    case ReadOutcome::kOffsetTooHigh: {
      char value[kOffsetTextLength + 1];
      FormatOffset(offset, value);
      PrintUsage();
      PrintMessage("OFFSET ", value, " TOO HIGH\n\n");
      return kExitFailure;
    }
    case ReadOutcome::kReadFailed:
      PrintMessage("ERROR reading ", file_name, "\n\n");
      return kExitFailure;
    case ReadOutcome::kRead:
      break;
  }
  PrintAddress(bytes);
  return kExitSuccess;
}

}  // namespace

int RunAddrpeek(const CommandLine& command_line) {
  IgnoreSignalsOfFailedWrites();
  // A buffer of our own spares the C library the look at what standard output is that it takes
  // before choosing one, and holds all that most runs print until the end.
  static char output_buffer[BUFSIZ];
  (void)setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  const int status = Run(command_line.count(), command_line.arguments());
  // Everything printed must reach its reader: a full disk or a closed pipe is a failure.
  if (!FinishTextOutput()) return kExitFailure;
  return status;
}
