// Program identity: product name and version from the executable's version information.
#include "identity/program_identity.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/version_info.h"

namespace {

constexpr char kProductNameKey[] = R"(\StringFileInfo\041004E4\ProductName)";
constexpr char kProductVersionKey[] = R"(\StringFileInfo\041004E4\ProductVersion)";

struct FreeDeleter {
  void operator()(void* memory) const { free(memory); }
};

// Replaces `field` with the value at `key` when the lookup gives one of non-zero length; the text
// ends at the stated length or at the first zero character, whichever comes first.
void TakeValue(void* block, const char* key, IdentityText* field) {
  const char* value = nullptr;
  uint32_t length = 0;
  if (!QueryVersionValue(block, key, &value, &length)) return;
  if (length == 0 || value == nullptr) return;
  const void* zero = memchr(value, '\0', length);
  const size_t text_length =
      zero == nullptr ? length : static_cast<size_t>(static_cast<const char*>(zero) - value);
  field->Assign(value, text_length);
}

}  // namespace

IdentityText::~IdentityText() {
  free(text_);
}

bool IdentityText::Assign(const char* value, size_t length) {
  char* text = static_cast<char*>(malloc(length + 1));
  if (text == nullptr) return false;
  memcpy(text, value, length);
  text[length] = '\0';
  free(text_);
  text_ = text;
  return true;
}

void IdentityText::Reset() {
  free(text_);
  text_ = nullptr;
}

void LoadProgramIdentity(const char* executable_path, ProgramIdentity* identity) {
  identity->product_version.Reset();

  uint64_t handle = 0;
  const uint32_t size = GetVersionInfoSize(executable_path, &handle);
  if (size == 0) return;
  const std::unique_ptr<void, FreeDeleter> block(malloc(size));
  if (!block) return;
  if (!GetVersionInfo(executable_path, handle, size, block.get())) return;

  TakeValue(block.get(), kProductNameKey, &identity->product_name);
  TakeValue(block.get(), kProductVersionKey, &identity->product_version);
}
