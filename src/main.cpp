// addrpeek: prints the six-byte hardware address stored at a byte offset of a binary file.
#include <cstdint>

#include "address.h"
#include "identity/program_identity.h"
#include "offset.h"
#include "platform/executable_path.h"
#include "platform/file_exists.h"
#include "platform/text_output.h"

namespace {

// Checks the arguments in order and stops at the first fault: their number, the file's existence,
// the form of the offset, then the read itself. The identity is loaded before these checks because
// every usage banner prints it. Run turns each outcome into a message and a status, and main
// replaces that status with 1 when closing the output fails.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExpectedArgumentCount = 3;  // the program itself, the file and the offset

void PrintUsage(const ProgramIdentity& identity) {
  PrintText(
      "%s v%s utility for MAC address extraction and print\n"
      "USAGE:\n"
      "Addrpeek nomefile offs\n"
      " - nomefile is full path of bynary file containing MAC address\n"
      " - offs is the position offset of MAC address into the file\n",
      identity.product_name.c_str(), identity.product_version.c_str());
}

void PrintAddress(const AddressBytes& bytes) {
  // The extra char is for the terminating zero that %s needs.
  char text[kAddressTextLength + 1];
  FormatAddress(bytes, text);
  PrintText("%s", text);
}

int Run(int argc, char** argv) {
  ProgramIdentity identity;
  LoadProgramIdentity(ExecutablePath(), &identity);

  if (argc != kExpectedArgumentCount) {
    PrintUsage(identity);
    return kExitFailure;
  }

  const char* file_name = argv[1];
  if (!IsExistingFile(file_name)) {
    PrintUsage(identity);
    PrintText("FILE %s DON'T EXIST\n\n", file_name);
    return kExitFailure;
  }

  const int32_t offset = ParseOffset(argv[2]);
  // Text such as "-1" or "0xFFFFFFFF" also converts to -1, so it is refused here like malformed
  // text. Other negative offsets go on to ReadAddressBytes.
  if (offset == kOffsetInvalid) {
    PrintUsage(identity);
    PrintText("OFFSET %s BAD\n\n", argv[2]);
    return kExitFailure;
  }

  AddressBytes bytes;
  switch (ReadAddressBytes(file_name, offset, &bytes)) {
    case ReadOutcome::kOpenFailed:
      PrintText("ERROR opening %s\n\n", file_name);
      return kExitFailure;
    case ReadOutcome::kOffsetTooHigh:
      PrintUsage(identity);
      PrintText("OFFSET %i TOO HIGH\n\n", static_cast<int>(offset));
      return kExitFailure;
    case ReadOutcome::kShortRead:
      PrintText("ERROR reading %s\n\n", file_name);
      return kExitFailure;
    case ReadOutcome::kRead:
      break;
  }
  PrintAddress(bytes);
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Run returns its status instead of exiting, so the close below follows every outcome.
  const int status = Run(argc, argv);
  // An address that never reached its reader is a failure, whatever was read.
  if (!CloseOutput()) return kExitFailure;
  return status;
}
