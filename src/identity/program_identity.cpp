// Program identity: product name and version from the executable's version information.
#include "identity/program_identity.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/version_info.h"

namespace {

constexpr char kProductNameKey[] = "\\StringFileInfo\\041004E4\\ProductName";
constexpr char kProductVersionKey[] = "\\StringFileInfo\\041004E4\\ProductVersion";

// Replaces `field` with the value at `key` when the lookup gives one of non-zero length; the text
// ends at the stated length or at the first zero character, whichever comes first.
void TakeValue(void* block, const char* key, std::string* field) {
  const char* value = nullptr;
  uint32_t length = 0;
  if (!QueryVersionValue(block, key, &value, &length)) return;
  if (length == 0 || value == nullptr) return;
  const void* zero = memchr(value, '\0', length);
  const size_t text_length =
      zero == nullptr ? length : static_cast<size_t>(static_cast<const char*>(zero) - value);
  field->assign(value, text_length);
}

}  // namespace

void LoadProgramIdentity(const char* executable_path, ProgramIdentity* identity) {
  identity->product_version = "0";

  uint64_t handle = 0;
  const uint32_t size = GetVersionInfoSize(executable_path, &handle);
  if (size == 0) return;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]);
  if (!block) return;
  if (!GetVersionInfo(executable_path, handle, size, block.get())) return;

  TakeValue(block.get(), kProductNameKey, &identity->product_name);
  TakeValue(block.get(), kProductVersionKey, &identity->product_version);
}
