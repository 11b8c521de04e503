// The built executable carries exactly the version block that the build writes for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "addrpeek_resource.h"
#include "elf_builder.h"
#include "platform/elf_section.h"
#include "temp_dir.h"
#include "version_block_writer.h"

namespace {

TEST(VersionSection, ExecutableCarriesTheProductsBlock) {
  std::string executable = ReadFileBytes(ADDRPEEK_BUILT_EXE);
  ASSERT_FALSE(executable.empty()) << "cannot read " << ADDRPEEK_BUILT_EXE;
  uint64_t offset = 0;
  uint64_t size = 0;
  ASSERT_TRUE(
      FindElfSection(ReadFromString, &executable, ADDRPEEK_VERSION_SECTION, &offset, &size));
  ASSERT_LE(offset + size, executable.size());

  const std::vector<unsigned char> expected = WriteVersionBlock(AddrpeekVersionResource());
  EXPECT_EQ(executable.substr(offset, size), std::string(expected.begin(), expected.end()));
}

}  // namespace
