// Version block lookup: walks the nodes of the block, checking every length against its parent.
#include "platform/version_block.h"

#include <cstring>

namespace {

constexpr size_t kHeaderSize = 6;  // length, value length, type: three 16-bit fields
constexpr uint16_t kTypeText = 1;

struct Node {
  size_t end;
  size_t value_start;
  size_t children_start;
  uint16_t value_length;
  uint16_t type;
};

uint16_t Read16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

size_t Align4(size_t n) {
  return (n + 3) & ~static_cast<size_t>(3);
}

size_t Min(size_t a, size_t b) {
  return a < b ? a : b;
}

// Reads the node at `start`, which must lie wholly before `limit`. `key_length`, in characters,
// saves the search for the key's end when a match has already measured it.
bool ParseNode(const unsigned char* block, size_t start, size_t limit, size_t key_length,
               Node* node) {
  if (start > limit || limit - start < kHeaderSize) return false;
  const uint16_t length = Read16(block + start);
  if (length < kHeaderSize || length > limit - start) return false;
  node->end = start + length;
  node->value_length = Read16(block + start + 2);
  node->type = Read16(block + start + 4);

  size_t p = start + kHeaderSize + 2 * key_length;
  while (true) {
    if (node->end < p || node->end - p < 2) return false;  // the key has no terminating zero
    if (Read16(block + p) == 0) break;
    p += 2;
  }

  const size_t value_bytes =
      node->type == kTypeText ? size_t{node->value_length} * 2 : node->value_length;
  // A node without a value or children may stop short of the padding after its key.
  node->value_start = Min(Align4(p + 2), node->end);
  if (value_bytes > node->end - node->value_start) return false;
  node->children_start = Min(Align4(node->value_start + value_bytes), node->end);
  return true;
}

// True when the key of the node at `start`, which ends at `end`, is `name` without regard to
// ASCII case. Only the key's first name_length + 1 characters are looked at.
bool KeyMatches(const unsigned char* block, size_t start, size_t end, const char* name,
                size_t name_length) {
  const size_t key = start + kHeaderSize;
  if ((end - key) / 2 < name_length + 1) return false;
  for (size_t i = 0; i < name_length; ++i) {
    const uint16_t unit = Read16(block + key + 2 * i);
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (unit == c) continue;
    if (unit >= 128 || (unit | 0x20) != (c | 0x20) || (c | 0x20) < 'a' || (c | 0x20) > 'z') {
      return false;
    }
  }
  return Read16(block + key + 2 * name_length) == 0;
}

// Finds the child called `name`; siblings on the way are only measured, not parsed.
bool FindChild(const unsigned char* block, const Node& parent, const char* name, size_t name_length,
               Node* child) {
  size_t at = parent.children_start;
  while (at < parent.end && parent.end - at >= kHeaderSize) {
    const uint16_t length = Read16(block + at);
    if (length < kHeaderSize || length > parent.end - at) return false;
    if (KeyMatches(block, at, at + length, name, name_length)) {
      return ParseNode(block, at, parent.end, name_length, child);
    }
    at = Align4(at + length);
  }
  return false;
}

}  // namespace

bool QueryVersionBlock(unsigned char* buffer, size_t buffer_size, const char* key,
                       const char** value, uint32_t* length) {
  if (buffer_size < kHeaderSize) return false;
  const size_t block_size = Read16(buffer);
  if (block_size > buffer_size / 2) return false;

  Node node;
  if (!ParseNode(buffer, 0, block_size, 0, &node)) return false;
  const char* name = key;
  while (true) {
    while (*name == '\\') ++name;
    if (*name == '\0') break;
    const char* separator = strchr(name, '\\');
    const size_t name_length = separator ? static_cast<size_t>(separator - name) : strlen(name);
    Node child;
    if (!FindChild(buffer, node, name, name_length, &child)) return false;
    node = child;
    name += name_length;
  }

  if (node.type != kTypeText) {
    *value = reinterpret_cast<const char*>(buffer + node.value_start);
    *length = node.value_length;
    return true;
  }
  // Each text gets its own place in the second half, so earlier results stay valid.
  char* text = reinterpret_cast<char*>(buffer + block_size + node.value_start / 2);
  for (size_t i = 0; i < node.value_length; ++i) {
    const uint16_t unit = Read16(buffer + node.value_start + 2 * i);
    text[i] = unit < 256 ? static_cast<char>(unit) : '?';
  }
  *value = text;
  *length = node.value_length;
  return true;
}
