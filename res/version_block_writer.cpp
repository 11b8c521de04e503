// Version block writer: nodes of length, value length, type and UTF-16 key, on 4-byte boundaries.
#include "version_block_writer.h"

namespace {

constexpr uint16_t kTypeBinary = 0;
constexpr uint16_t kTypeText = 1;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
constexpr uint32_t kFixedFlagsMask = 0x3F;
// Must match the thirteen Put32 calls of PutFixedInfo: the root's header states this size before
// the value is written.
constexpr uint16_t kFixedInfoSize = 13 * 4;

using Bytes = std::vector<unsigned char>;

void Put16(Bytes* out, uint32_t value) {
  out->push_back(static_cast<unsigned char>(value & 0xFF));
  out->push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Low half first, so the bytes are little-endian on any host: 0xFEEF04BD is stored as BD 04 EF FE.
void Put32(Bytes* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutText(Bytes* out, const std::string& text) {
  // Unsigned, since a negative char would be sign-extended: byte 0xE9 must become 0x00E9, not
  // 0xFFE9.
  for (unsigned char c : text) Put16(out, c);
  Put16(out, 0);
}

void Align(Bytes* out) {
  while (out->size() % 4 != 0) out->push_back(0);
}

// Starts a node: header with its length still open, key, padding. Returns where the node starts.
size_t BeginNode(Bytes* out, const std::string& key, uint16_t value_length, uint16_t type) {
  // Padding comes before the start is taken, so it counts towards the parent's length and not
  // towards this node's.
  Align(out);
  const size_t start = out->size();
  Put16(out, 0);
  Put16(out, value_length);
  Put16(out, type);
  PutText(out, key);
  Align(out);
  return start;
}

// Fills in the length that BeginNode left at zero, so it must run after the node's value and
// children are written. The start is an index because a growing vector may move its storage.
void EndNode(Bytes* out, size_t start) {
  const size_t length = out->size() - start;
  (*out)[start] = static_cast<unsigned char>(length & 0xFF);
  (*out)[start + 1] = static_cast<unsigned char>((length >> 8) & 0xFF);
}

uint32_t High(const uint16_t (&version)[4]) {
  return (uint32_t{version[0]} << 16) | version[1];
}

uint32_t Low(const uint16_t (&version)[4]) {
  return (uint32_t{version[2]} << 16) | version[3];
}

void PutFixedInfo(Bytes* out, const VersionResource& resource) {
  Put32(out, kFixedSignature);
  Put32(out, kFixedStructVersion);
  Put32(out, High(resource.file_version));
  Put32(out, Low(resource.file_version));
  Put32(out, High(resource.product_version));
  Put32(out, Low(resource.product_version));
  Put32(out, kFixedFlagsMask);
  Put32(out, 0);  // flags
  Put32(out, resource.file_os);
  Put32(out, resource.file_type);
  Put32(out, 0);  // subtype
  Put32(out, 0);  // date, high
  Put32(out, 0);  // date, low
}

void PutString(Bytes* out, const VersionString& string) {
  const int stated =
      string.stated_length >= 0 ? string.stated_length : static_cast<int>(string.value.size()) + 1;
  const size_t start = BeginNode(out, string.key, static_cast<uint16_t>(stated), kTypeText);
  // The stated length goes only into the header: a positive one that differs from the text's still
  // writes the whole text, and 0 writes no value at all.
  if (stated > 0) PutText(out, string.value);
  EndNode(out, start);
}

}  // namespace

std::vector<unsigned char> WriteVersionBlock(const VersionResource& resource) {
  Bytes out;
  const size_t root = BeginNode(&out, "VS_VERSION_INFO", kFixedInfoSize, kTypeBinary);
  PutFixedInfo(&out, resource);

  const size_t string_info = BeginNode(&out, "StringFileInfo", 0, kTypeText);
  for (const VersionTable& table : resource.tables) {
    const size_t table_start = BeginNode(&out, table.key, 0, kTypeText);
    for (const VersionString& string : table.strings) PutString(&out, string);
    EndNode(&out, table_start);
  }
  EndNode(&out, string_info);

  const size_t var_info = BeginNode(&out, "VarFileInfo", 0, kTypeText);
  // A binary value's length is in bytes, four per translation, where a text value's is in
  // characters.
  const auto translation_bytes = static_cast<uint16_t>(resource.translations.size() * 4);
  const size_t translation = BeginNode(&out, "Translation", translation_bytes, kTypeBinary);
  for (uint32_t entry : resource.translations) Put32(&out, entry);
  EndNode(&out, translation);
  EndNode(&out, var_info);

  // Closed last, so the root's length takes in the fixed part and both info nodes.
  EndNode(&out, root);
  return out;
}
