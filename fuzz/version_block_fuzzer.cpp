// Fuzzer for the version block lookup and the identity read from it: arbitrary blocks and key
// paths. The first input byte gives the length of the key path that follows, its keys separated by
// backslashes; the block is the rest. Whatever is found must lie in the block, and the identity is
// read from every block; the sanitizers catch any read outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/version_block.h"
#include "identity/program_identity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t path_length = data[0] < size - 1 ? data[0] : size - 1;
  std::vector<std::string> keys;
  bool new_key = true;
  for (size_t i = 0; i < path_length; ++i) {
    const char c = static_cast<char>(data[1 + i]);
    if (c == '\\' || c == '\0') {
      new_key = true;
      continue;
    }
    if (new_key) keys.emplace_back();
    keys.back() += c;
    new_key = false;
  }
  std::vector<const char*> path;
  path.reserve(keys.size());
  for (const std::string& key : keys) path.push_back(key.c_str());

  // A copy of exactly the block's size, so that any overrun is caught.
  const size_t block_size = size - 1 - path_length;
  const std::unique_ptr<unsigned char[]> block(new unsigned char[block_size]);
  memcpy(block.get(), data + 1 + path_length, block_size);

  VersionValue value;
  if (FindVersionValue(block.get(), block_size, path.data(), path.size(), &value) &&
      (value.data < block.get() || value.data + value.room != block.get() + block_size)) {
    abort();
  }
  // Its texts are read up to their stated lengths, their first zeros or the block's end: at most
  // a UTF-16 unit for every two bytes, three bytes of UTF-8 each.
  const ProgramIdentity identity = IdentityFromVersionBlock(block.get(), block_size);
  const size_t longest = block_size / 2 * 3 + 1;  // "0", the default, from any block
  if (strlen(identity.product_name) > longest || strlen(identity.product_version) > longest) {
    abort();
  }
  return 0;
}
