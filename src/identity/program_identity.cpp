// Program identity: product name and version from the version block's string table.
#include "identity/program_identity.h"

#include "base/version_block.h"
#include "base/wtf8.h"
#include "platform/program_version_block.h"
#include "version_resource.h"

namespace {

// Makes `field` the value at StringFileInfo, the string table, `name`, when one is found whose
// stated length is not zero, whatever type its node gives it. The text ends at that length, at
// its first zero character or at the end of the block, whichever comes first, as the system's
// lookup and its readers take it: a node that ends before its text does not cut it.
void TakeText(const unsigned char* block, size_t size, const char* name, HeapPtr<char>* found,
              const char** field) {
  const char* const path[] = {"StringFileInfo", kStringTable, name};
  VersionValue value;
  if (!FindVersionValue(block, size, path, 3, &value) || value.length == 0) return;
  const size_t limit = value.length < value.room / 2 ? value.length : value.room / 2;
  size_t length = 0;
  while (length < limit && (value.data[2 * length] | value.data[2 * length + 1]) != 0) ++length;
  *found = EncodeWtf8FromBytes(value.data, length);
  if (*found) *field = found->get();
}

}  // namespace

ProgramIdentity IdentityFromVersionBlock(const unsigned char* block, size_t size) {
  ProgramIdentity identity;
  TakeText(block, size, "ProductName", &identity.found_name, &identity.product_name);
  TakeText(block, size, "ProductVersion", &identity.found_version, &identity.product_version);
  return identity;
}

ProgramIdentity LoadProgramIdentity() {
  VersionBlock block;
  if (!ReadProgramVersionBlock(&block)) return {};
  return IdentityFromVersionBlock(block.bytes, block.size);
}
