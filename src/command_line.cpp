// The command line: texts of bytes borrowed, UTF-16 texts copied as WTF-8.
#include "command_line.h"

#include <cstdlib>
#include <string_view>

#include "base/wtf8.h"

// Each argument gets its own allocation, and the count is set only after the last copy succeeds. A
// failure part-way leaves the count at 0 but keeps the finished copies for the destructor.
CommandLine::CommandLine(int argc, const char16_t* const* argv) {
  if (argv == nullptr || argc < 1) return;
  arguments_ = static_cast<char**>(calloc(static_cast<size_t>(argc) + 1, sizeof(char*)));
  if (arguments_ == nullptr) return;
  owned_ = true;
  for (int i = 0; i < argc; ++i) {
    arguments_[i] = EncodeWtf8(argv[i], std::char_traits<char16_t>::length(argv[i])).release();
    if (arguments_[i] == nullptr) return;
  }
  count_ = argc;
}

CommandLine::~CommandLine() {
  if (!owned_) return;
  // The zeroed extra slot from calloc ends this walk, as does the slot of a failed copy.
  for (char** argument = arguments_; *argument != nullptr; ++argument) free(*argument);
  free(arguments_);
}
