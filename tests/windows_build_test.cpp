// The Windows builds: hardened console programs for their machine, carrying the same version
// resource as every other build and the application manifest. ADDRPEEK_PE_EXE names the .exe,
// ADDRPEEK_PE_MACHINE its expected machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "pe_file.h"
#include "temp_dir.h"
#include "version_block_writer.h"
#include "version_lookup.h"

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return tolower(static_cast<unsigned char>(x)) == tolower(static_cast<unsigned char>(y));
         });
}

TEST(WindowsBuild, IsAConsoleProgramWithTheVersionResource) {
  const char* path = getenv("ADDRPEEK_PE_EXE");
  const char* machine = getenv("ADDRPEEK_PE_MACHINE");
  ASSERT_TRUE(path != nullptr && machine != nullptr) << "ADDRPEEK_PE_EXE/MACHINE not set";
  const std::string bytes = ReadFileBytes(path);
  ASSERT_FALSE(bytes.empty()) << "cannot read " << path;

  PeFile pe;
  std::string error;
  ASSERT_TRUE(ParsePeFile(bytes, &pe, &error)) << error;
  const bool is32 = std::string(machine) == "i386";
  EXPECT_EQ(pe.machine, is32 ? 0x14C : 0x8664);
  EXPECT_EQ(pe.magic, is32 ? 0x10B : 0x20B);
  EXPECT_EQ(pe.subsystem, 3) << "not a console program";
  // Hardened as the system expects: loaded at a random address (ASLR, its relocations kept, and on
  // x64 anywhere in the 64-bit space), data never executed (DEP). No link time, so that the same
  // sources give the same program.
  constexpr uint16_t kRelocationsStripped = 0x0001;
  constexpr uint16_t kLargeAddressAware = 0x0020;
  constexpr uint16_t kHighEntropyVa = 0x0020;
  constexpr uint16_t kDynamicBase = 0x0040;
  constexpr uint16_t kNxCompatible = 0x0100;
  EXPECT_EQ(pe.characteristics & kRelocationsStripped, 0) << "relocations stripped: no ASLR";
  EXPECT_GT(pe.relocations_size, 0U) << "no base relocations: no ASLR";
  EXPECT_NE(pe.dll_characteristics & kDynamicBase, 0) << "no ASLR";
  EXPECT_NE(pe.dll_characteristics & kNxCompatible, 0) << "no DEP";
  if (!is32) {
    EXPECT_NE(pe.dll_characteristics & kHighEntropyVa, 0) << "no high-entropy ASLR";
    EXPECT_NE(pe.characteristics & kLargeAddressAware, 0) << "no high-entropy ASLR";
  }
  EXPECT_EQ(pe.time_date_stamp, 0U) << "the link time is recorded";
  // The system's own libraries only: Windows looks for any other, VERSION.dll among them, in the
  // program's folder first, where anyone who can write there could plant one.
  ASSERT_FALSE(pe.imported_dlls.empty()) << "no import table read";
  for (const std::string& dll : pe.imported_dlls) {
    EXPECT_TRUE(EqualsIgnoringCase(dll, "KERNEL32.dll") || EqualsIgnoringCase(dll, "msvcrt.dll"))
        << dll;
  }
  ASSERT_FALSE(pe.version_block.empty()) << "no version resource";

  // Every value the resource compiler stored, read back, matches the block other builds carry.
  const VersionResource resource = ProductVersionResource();
  const std::string reference = WriteVersionBlock(resource);
  for (const VersionString& string : resource.strings) {
    const std::vector<const char*> key = {"StringFileInfo", resource.table.c_str(),
                                          string.name.c_str()};
    EXPECT_NE(LookupValue(reference, key), "<none>") << string.name;
    EXPECT_EQ(LookupValue(pe.version_block, key), LookupValue(reference, key)) << string.name;
  }
  EXPECT_EQ(LookupValue(pe.version_block, {"VarFileInfo", "Translation"}),
            LookupValue(reference, {"VarFileInfo", "Translation"}));
  // The fixed part: signature, structure version, file and product versions, flags, OS, type.
  EXPECT_EQ(LookupValue(pe.version_block, {}), LookupValue(reference, {}));

  // The manifest: the file in res/ as it stands, byte for byte.
  const std::string manifest = ReadFileBytes(ADDRPEEK_SOURCE_DIR "/res/addrpeek.manifest");
  ASSERT_FALSE(manifest.empty());
  EXPECT_EQ(pe.manifest, manifest);
}

}  // namespace
