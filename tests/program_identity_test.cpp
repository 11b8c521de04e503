// Program identity from ELF files made by the test, each carrying a crafted version block.
#include "identity/program_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addrpeek_resource.h"
#include "elf_builder.h"
#include "temp_dir.h"
#include "version_block_writer.h"

namespace {

std::string AsText(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Block(std::vector<VersionString> strings, std::string table = "041004E4") {
  VersionResource resource;
  resource.tables.push_back({std::move(table), std::move(strings)});
  return AsText(WriteVersionBlock(resource));
}

struct Identity {
  std::string name;
  std::string version;
};

Identity Load(const std::string& path) {
  ProgramIdentity identity;
  identity.product_version.Assign("left over", 9);  // the loader starts from the defaults itself
  LoadProgramIdentity(path.c_str(), &identity);
  return {identity.product_name.c_str(), identity.product_version.c_str()};
}

struct IdentityCase {
  const char* what;
  std::string block;
  std::string name;
  std::string version;
};

TEST(LoadProgramIdentity, TakesEachFieldFromTheStringTableOrKeepsItsDefault) {
  const IdentityCase cases[] = {
      {"the product's own resource", AsText(WriteVersionBlock(AddrpeekVersionResource())),
       ADDRPEEK_PRODUCT_NAME, ADDRPEEK_VERSION},
      {"another language only",
       Block({{"ProductName", "Addrpeek"}, {"ProductVersion", "1.1.0.0"}}, "040904B0"), "", "0"},
      {"name without version", Block({{"ProductName", "Addrpeek"}}), "Addrpeek", "0"},
      {"version without name", Block({{"ProductVersion", "2.0"}}), "", "2.0"},
      {"zero-length version", Block({{"ProductName", "A"}, {"ProductVersion", "", 0}}), "A", "0"},
      {"empty version with its zero", Block({{"ProductName", "A"}, {"ProductVersion", ""}}), "A",
       ""},
      {"stated length shorter than the text", Block({{"ProductVersion", "1.1.0.0", 3}}), "", "1.1"},
      {"no version block at all", "", "", "0"},
  };
  TempDir dir;
  for (const IdentityCase& c : cases) {
    std::vector<std::pair<std::string, std::string>> sections = {{".text", "code"}};
    if (!c.block.empty()) sections.push_back({ADDRPEEK_VERSION_SECTION, c.block});
    const Identity identity = Load(dir.Write("program", MakeElf(sections)));
    EXPECT_EQ(identity.name, c.name) << c.what;
    EXPECT_EQ(identity.version, c.version) << c.what;
  }
}

TEST(LoadProgramIdentity, DamagedFilesGiveTheDefaults) {
  TempDir dir;
  const std::string block = AsText(WriteVersionBlock(AddrpeekVersionResource()));
  const std::string file = MakeElf({{ADDRPEEK_VERSION_SECTION, block}});

  EXPECT_EQ(Load(dir.Path("missing")).version, "0");
  EXPECT_EQ(Load(dir.path()).version, "0");
  EXPECT_EQ(Load(dir.Write("text", "not an executable")).version, "0");

  // Cut anywhere, the file names no complete block: the lookup must not read past what is there.
  for (size_t length = 0; length < file.size(); length += 7) {
    const Identity identity = Load(dir.Write("cut", file.substr(0, length)));
    EXPECT_EQ(identity.name, "") << length;
    EXPECT_EQ(identity.version, "0") << length;
  }

  // A section shorter than the block's own length field claims.
  const Identity short_section =
      Load(dir.Write("short", MakeElf({{ADDRPEEK_VERSION_SECTION, block.substr(0, 100)}})));
  EXPECT_EQ(short_section.name, "");
  EXPECT_EQ(short_section.version, "0");
}

}  // namespace
