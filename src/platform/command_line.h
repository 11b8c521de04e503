// The command-line arguments as the tool's texts.
#pragma once

#include <cstdlib>

// The arguments of this run. On Windows main receives the UTF-16 arguments, split by the C
// run-time's rules for main, and they are kept here in WTF-8, so that what is opened is exactly
// what was typed; elsewhere they are the bytes the system passed to main.
class CommandLine {
 public:
  // `argc` and `argv` as main received them. Should memory run out for the WTF-8 copies on
  // Windows, the count is 0.
  CommandLine(int argc, char** argv);
  ~CommandLine() {
    if (!owned_) return;
    for (char** argument = arguments_; *argument != nullptr; ++argument) free(*argument);
    free(arguments_);
  }
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int count() const { return count_; }
  char** arguments() const { return arguments_; }

 private:
  int count_ = 0;
  char** arguments_ = nullptr;
  bool owned_ = false;  // the texts and the array, ended by a null, were allocated here
};
