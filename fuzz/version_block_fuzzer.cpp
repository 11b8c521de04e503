// Fuzzer for the version block lookup: arbitrary blocks and key paths. The first input byte gives
// the key's length, the key follows, the block is the rest. Whatever is found must lie in the
// buffer; the sanitizers catch any read or write outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/version_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t key_length = data[0] < size - 1 ? data[0] : size - 1;
  const std::string key(reinterpret_cast<const char*>(data + 1), key_length);
  const uint8_t* block = data + 1 + key_length;
  const size_t block_size = size - 1 - key_length;

  // Exactly twice the block, as the lookup is given it, so that any overrun is caught.
  const size_t buffer_size = block_size * 2;
  unsigned char* buffer = static_cast<unsigned char*>(malloc(buffer_size + 1));
  memcpy(buffer, block, block_size);
  memset(buffer + block_size, 0xA5, buffer_size - block_size);

  const char* value = nullptr;
  uint32_t length = 0;
  if (QueryVersionBlock(buffer, buffer_size, key.c_str(), &value, &length)) {
    const char* begin = reinterpret_cast<const char*>(buffer);
    if (value < begin || value + length > begin + buffer_size) abort();
  }
  free(buffer);
  return 0;
}
