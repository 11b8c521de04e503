// The product name and version that the usage banner shows, read from the executable itself.
#pragma once

#include <cstddef>

// A text of the identity: its default until a value is set, then a copy of its own.
class IdentityText {
 public:
  explicit IdentityText(const char* default_text) : default_(default_text) {}
  ~IdentityText();
  IdentityText(const IdentityText&) = delete;
  IdentityText& operator=(const IdentityText&) = delete;

  const char* c_str() const { return text_ != nullptr ? text_ : default_; }
  // Replaces the text with the first `length` characters of `value`; false (the text unchanged)
  // when memory runs out.
  bool Assign(const char* value, size_t length);
  // Goes back to the default.
  void Reset();

 private:
  const char* default_;
  char* text_ = nullptr;
};

struct ProgramIdentity {
  IdentityText product_name{""};
  IdentityText product_version{"0"};
};

// Fills `identity` from the "041004E4" string table of the version information of the file at
// `executable_path`. Each field keeps its default where its value is missing or has zero length;
// nothing is reported.
void LoadProgramIdentity(const char* executable_path, ProgramIdentity* identity);
