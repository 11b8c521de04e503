// The command-line arguments as the tool's texts.
#pragma once

// The arguments of this run, as texts of bytes ended by a zero. On Windows they come from the
// UTF-16 command line and are kept in WTF-8, so that what is opened is exactly what was typed;
// elsewhere they are the bytes the system passed.
class CommandLine {
 public:
  // Borrows `argc` texts of bytes at `argv`, which must outlive this object.
  CommandLine(int argc, char** argv) : count_(argc), arguments_(argv) {}

  // Copies `argc` UTF-16 texts at `argv` as WTF-8. Should memory run out, the count is 0.
  CommandLine(int argc, const char16_t* const* argv);

  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int count() const { return count_; }
  // The texts, `count()` of them.
  char* const* arguments() const { return arguments_; }

 private:
  int count_ = 0;
  char** arguments_ = nullptr;
  bool owned_ = false;  // the texts and the array, ended by a null, were allocated here
};
