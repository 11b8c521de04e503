// Program identity: product name and version from the version block's string table.
#include "identity/program_identity.h"

#include "identity/version_block.h"
#include "platform/program_version.h"
#include "version_resource.h"

namespace {

// A text value in the block: `length` UTF-16LE code units at `units`; null when there is none.
struct Text {
  const unsigned char* units = nullptr;
  size_t length = 0;
};

unsigned Unit(const Text& text, size_t i) {
  return text.units[2 * i] | text.units[2 * i + 1] << 8;
}

// The value at StringFileInfo, the string table, `name`, when its stated length is not zero. The
// text ends at that length or at its first zero character, whichever comes first.
Text FindText(const unsigned char* block, size_t size, const char* name) {
  const char* const path[] = {"StringFileInfo", kStringTable, name};
  VersionValue value;
  if (!FindVersionValue(block, size, path, 3, &value)) return {};
  if (!value.is_text || value.length == 0) return {};
  Text text{value.data, 0};
  while (text.length < value.length && Unit(text, text.length) != 0) ++text.length;
  return text;
}

// Writes `text` at `out` as single-byte characters, code units above 255 as '?', and a zero.
// Returns `out`.
const char* Copy(const Text& text, char* out) {
  for (size_t i = 0; i < text.length; ++i) {
    const unsigned unit = Unit(text, i);
    out[i] = unit < 256 ? static_cast<char>(unit) : '?';
  }
  out[text.length] = '\0';
  return out;
}

}  // namespace

ProgramIdentity IdentityFromVersionBlock(const unsigned char* block, size_t size) {
  ProgramIdentity identity;
  const Text name = FindText(block, size, "ProductName");
  const Text version = FindText(block, size, "ProductVersion");
  if (name.units == nullptr && version.units == nullptr) return identity;
  identity.found = Allocate<char>(name.length + 1 + version.length + 1);
  if (!identity.found) return identity;
  if (name.units != nullptr) identity.product_name = Copy(name, identity.found.get());
  if (version.units != nullptr) {
    identity.product_version = Copy(version, identity.found.get() + name.length + 1);
  }
  return identity;
}

ProgramIdentity LoadProgramIdentity() {
  VersionBlock block;
  if (!ReadProgramVersionBlock(&block)) return {};
  return IdentityFromVersionBlock(block.bytes.get(), block.size);
}
