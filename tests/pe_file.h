// Reading the headers, the version resource and the manifest of a Windows executable (PE) file,
// for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeFile {
  uint16_t machine = 0;                    // 0x14C for i386, 0x8664 for x86-64
  uint16_t magic = 0;                      // 0x10B for PE32, 0x20B for PE32+
  uint16_t subsystem = 0;                  // 3 for a console program
  uint32_t time_date_stamp = 0;            // the link time the COFF header records, 0 for none
  uint16_t characteristics = 0;            // the COFF header's flags
  uint16_t dll_characteristics = 0;        // the optional header's flags: ASLR, DEP and more
  uint32_t relocations_size = 0;           // the size of the base relocation table
  std::string version_block;               // the RT_VERSION resource, empty when there is none
  std::string manifest;                    // the RT_MANIFEST resource, empty when there is none
  std::vector<std::string> imported_dlls;  // the names in the import table, as stored
};

// Parses `bytes` as a PE file. Returns false, with `error` set, when it is not one.
bool ParsePeFile(const std::string& bytes, PeFile* file, std::string* error);
