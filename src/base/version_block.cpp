// Version block lookup: reads each node on the way, checking every length against its parent.
#include "base/version_block.h"

#include <cstdint>

namespace {

constexpr size_t kHeaderSize = 6;  // length, value length, type: three 16-bit fields
constexpr uint16_t kTypeText = 1;

struct Node {
  size_t key;       // where the key starts
  size_t value;     // where the value starts: after the key and its padding, wherever the node ends
  size_t children;  // where the first child starts
  size_t end;
  uint16_t value_length;
  bool is_text;
  bool key_ends;  // the key's terminating zero lies inside the node
};

uint16_t Read16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

size_t Align4(size_t n) {
  return (n + 3) & ~size_t{3};
}

size_t Min(size_t a, size_t b) {
  return a < b ? a : b;
}

// Reads the node at `start`, which must end by `limit`. A key without its terminating zero inside
// the node matches nothing; a value that its stated length carries past the node leaves the node
// no room for children. (Offsets stay far below overflow: a block is at most 64 KiB.)
bool ReadNode(const unsigned char* block, size_t start, size_t limit, Node* node) {
  if (limit - start < kHeaderSize) return false;
  const size_t length = Read16(block + start);
  if (length < kHeaderSize || length > limit - start) return false;
  node->end = start + length;
  node->value_length = Read16(block + start + 2);
  node->is_text = Read16(block + start + 4) == kTypeText;
  node->key = start + kHeaderSize;
  size_t zero = node->key;
  while (node->end - zero >= 2 && Read16(block + zero) != 0) zero += 2;
  node->key_ends = node->end - zero >= 2;
  node->value = Align4(zero + 2);
  const size_t value_bytes = node->is_text ? size_t{node->value_length} * 2 : node->value_length;
  node->children = Min(Align4(node->value + value_bytes), node->end);
  return true;
}

unsigned LowerAscii(unsigned c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// A key that ends inside its node stops the walk at its zero at the latest, which no character
// of a name matches.
bool KeyIs(const unsigned char* block, const Node& node, const char* name) {
  if (!node.key_ends) return false;
  size_t at = node.key;
  for (; *name != '\0'; ++name, at += 2) {
    if (LowerAscii(Read16(block + at)) != LowerAscii(static_cast<unsigned char>(*name))) {
      return false;
    }
  }
  return Read16(block + at) == 0;
}

}  // namespace

bool FindVersionValue(const unsigned char* block, size_t size, const char* const* path,
                      size_t depth, VersionValue* value) {
  Node node;
  if (!ReadNode(block, 0, size, &node)) return false;
  for (size_t i = 0; i < depth; ++i) {
    Node child;
    size_t at = node.children;
    while (true) {
      if (at >= node.end || !ReadNode(block, at, node.end, &child)) return false;
      if (KeyIs(block, child, path[i])) break;
      at = Align4(child.end);
    }
    node = child;
  }
  // The system's lookup hands out where the value starts and its stated length, and its readers
  // take the value from there, past the node's end if the length says so; never past the block.
  const size_t start = Min(node.value, size);
  value->data = block + start;
  value->length = node.value_length;
  value->room = size - start;
  value->is_text = node.is_text;
  return true;
}
