// The Windows builds: console programs for their machine, carrying the same version resource as
// every other build and the application manifest. ADDRPEEK_PE_EXE names the .exe,
// ADDRPEEK_PE_MACHINE its expected machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "identity/version_block.h"
#include "pe_file.h"
#include "temp_dir.h"
#include "version_block_writer.h"

namespace {

std::string Lookup(const std::string& block, const std::vector<const char*>& path) {
  VersionValue value;
  if (!FindVersionValue(reinterpret_cast<const unsigned char*>(block.data()), block.size(),
                        path.data(), path.size(), &value)) {
    return "<none>";
  }
  const size_t stated = value.is_text ? 2 * value.length : value.length;
  return std::string(reinterpret_cast<const char*>(value.data), std::min(stated, value.room));
}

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
    EXPECT_NE(Lookup(reference, key), "<none>") << string.name;
    EXPECT_EQ(Lookup(pe.version_block, key), Lookup(reference, key)) << string.name;
  }
  EXPECT_EQ(Lookup(pe.version_block, {"VarFileInfo", "Translation"}),
            Lookup(reference, {"VarFileInfo", "Translation"}));
  // The fixed part: signature, structure version, file and product versions, flags, OS, type.
  EXPECT_EQ(Lookup(pe.version_block, {}), Lookup(reference, {}));

  // The manifest: the invoker's rights, paths of any length, Windows 7 to 11, and the system's
  // own ANSI code page.
  const std::string& manifest = pe.manifest;
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  const char* const wanted[] = {
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<)",
      R"(<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>)",  // Windows 7
      R"(<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>)",  // Windows 8
      R"(<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>)",  // Windows 8.1
      R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",  // Windows 10 and 11
  };
  for (const char* text : wanted) EXPECT_NE(manifest.find(text), std::string::npos) << text;
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
}

}  // namespace
