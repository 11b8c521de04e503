// The built executable carries exactly the version block that the build writes for it.
#include <gtest/gtest.h>

#include <string>

#include "elf_builder.h"
#include "identity/elf_section.h"
#include "temp_dir.h"
#include "version_block_writer.h"
#include "version_resource.h"

namespace {

TEST(VersionSection, ExecutableCarriesTheProductsBlock) {
  std::string executable = ReadFileBytes(ADDRPEEK_BUILT_EXE);
  ASSERT_FALSE(executable.empty()) << "cannot read " << ADDRPEEK_BUILT_EXE;
  uint64_t offset = 0;
  uint64_t size = 0;
  ASSERT_TRUE(FindElfSection(ReadFromString, &executable, kVersionSection, &offset, &size));
  ASSERT_LE(offset + size, executable.size());
  EXPECT_EQ(executable.substr(static_cast<size_t>(offset), static_cast<size_t>(size)),
            WriteVersionBlock(ProductVersionResource()));
}

}  // namespace
