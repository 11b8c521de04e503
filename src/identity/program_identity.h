// The product name and version that the usage banner shows, read from the executable itself.
#pragma once

#include <string>

struct ProgramIdentity {
  std::string product_name;           // empty until found
  std::string product_version = "0";  // "0" until found
};

// Fills `identity` from the "041004E4" string table of the version information of the file at
// `executable_path`. Each field keeps its default where its value is missing or has zero length;
// nothing is reported.
void LoadProgramIdentity(const char* executable_path, ProgramIdentity* identity);
