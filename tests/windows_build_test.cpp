// The Windows builds: console programs for their machine, carrying the same version resource as
// every other build. ADDRPEEK_PE_EXE names the .exe, ADDRPEEK_PE_MACHINE its expected machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "addrpeek_resource.h"
#include "pe_file.h"
#include "platform/version_block.h"
#include "temp_dir.h"
#include "version_block_writer.h"

namespace {

std::string Lookup(std::string block, const std::string& key) {
  std::vector<unsigned char> buffer(block.begin(), block.end());
  buffer.resize(buffer.size() * 2);
  const char* value = nullptr;
  uint32_t length = 0;
  if (!QueryVersionBlock(buffer.data(), buffer.size(), key.c_str(), &value, &length)) {
    return "<none>";
  }
  return std::string(value, length);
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
  ASSERT_FALSE(pe.version_block.empty()) << "no version resource";

  // Every value the resource compiler stored, read back, matches the block other builds carry.
  const std::vector<unsigned char> written = WriteVersionBlock(AddrpeekVersionResource());
  const std::string reference(written.begin(), written.end());
  const VersionResource resource = AddrpeekVersionResource();
  ASSERT_EQ(resource.tables.size(), 1u);
  const std::string table = "\\StringFileInfo\\" + resource.tables[0].key + "\\";
  for (const VersionString& string : resource.tables[0].strings) {
    EXPECT_EQ(Lookup(pe.version_block, table + string.key), Lookup(reference, table + string.key))
        << string.key;
  }
  EXPECT_EQ(Lookup(pe.version_block, "\\VarFileInfo\\Translation"),
            Lookup(reference, "\\VarFileInfo\\Translation"));
  // The fixed part: signature, structure version, file and product versions, flags, OS, type.
  EXPECT_EQ(Lookup(pe.version_block, "\\"), Lookup(reference, "\\"));
}

}  // namespace
