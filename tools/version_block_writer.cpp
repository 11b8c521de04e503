// Version block writer: nodes of length, value length, type and UTF-16 key, on 4-byte boundaries.
#include "version_block_writer.h"

#include <cstdlib>

#include "version_resource.h"

namespace {

constexpr uint16_t kTypeBinary = 0;
constexpr uint16_t kTypeText = 1;

// Low byte first; bits above the low 16 are dropped, so 0x04E4 becomes E4 04.
void Put16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutText(std::string* out, const std::string& text) {
  // The unsigned type keeps a byte such as 0xE9 from sign-extending to 0xFFE9.
  for (const unsigned char c : text) Put16(out, c);
  Put16(out, 0);
}

void Align(std::string* out) {
  // Rounds up to a multiple of four, so 38 becomes 40. The offset counts from the start of the
  // string, so nested nodes must be written into the same one.
  out->resize((out->size() + 3) & ~size_t{3}, '\0');
}

// Writes a node: header, key, `value` as stored, then what `children` writes; then its length.
template <typename Children>
void PutNode(std::string* out, const std::string& key, uint16_t type, size_t value_length,
             const std::string& value, Children children) {
  // Padding goes in before the start is taken, so it counts towards the enclosing node's length
  // and not this one's.
  Align(out);
  const size_t start = out->size();
  // Holds the place of the length, which is known only once the children are written.
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(value_length));
  Put16(out, type);
  PutText(out, key);
  Align(out);
  out->append(value);
  children();
  // The length field has 16 bits, so a node must stay under 65536 bytes.
  const size_t length = out->size() - start;
  (*out)[start] = static_cast<char>(length & 0xFF);
  (*out)[start + 1] = static_cast<char>((length >> 8) & 0xFF);
}

std::string FixedPart(const uint16_t (&version)[4]) {
  const uint32_t high = uint32_t{version[0]} << 16 | version[1];
  const uint32_t low = uint32_t{version[2]} << 16 | version[3];
  std::string fixed;
  // Signature, structure version, file version, product version, flags mask, flags, 32-bit
  // Windows, application, no subtype, no date.
  for (const uint32_t field :
       {0xFEEF04BDu, 0x00010000u, high, low, high, low, 0x3Fu, 0u, 0x4u, 0x1u, 0u, 0u, 0u}) {
    Put32(&fixed, field);
  }
  return fixed;
}

}  // namespace

std::string WriteVersionBlock(const VersionResource& resource) {
  const std::string fixed = FixedPart(resource.version);
  std::string translation;
  // Table "041004E4" gives the bytes 10 04 E4 04. A table shorter than four characters makes the
  // second substr throw.
  Put16(&translation,
        static_cast<uint32_t>(strtoul(resource.table.substr(0, 4).c_str(), nullptr, 16)));
  Put16(&translation,
        static_cast<uint32_t>(strtoul(resource.table.substr(4, 4).c_str(), nullptr, 16)));

  std::string out;
  PutNode(&out, "VS_VERSION_INFO", kTypeBinary, fixed.size(), fixed, [&] {
    PutNode(&out, "StringFileInfo", kTypeText, 0, "", [&] {
      PutNode(&out, resource.table, kTypeText, 0, "", [&] {
        for (const VersionString& string : resource.strings) {
          // This sets only the length field: "abc" states 4 by default, and a stated 2 still
          // writes all three characters and the zero. A stated 0 writes no value.
          const size_t stated = string.stated_length >= 0
                                    ? static_cast<size_t>(string.stated_length)
                                    : string.value.size() + 1;
          std::string value;
          if (stated > 0) PutText(&value, string.value);
          PutNode(&out, string.name, kTypeText, stated, value, [] {});
        }
      });
    });
    PutNode(&out, "VarFileInfo", kTypeText, 0, "", [&] {
      // A binary value's length counts bytes, here 4, where text nodes count characters.
      PutNode(&out, "Translation", kTypeBinary, translation.size(), translation, [] {});
    });
  });
  return out;
}

VersionResource ProductVersionResource() {
  VersionResource resource;
  for (int i = 0; i < 4; ++i) resource.version[i] = kVersionNumbers[i];
  resource.table = kStringTable;
  for (const auto& string : kVersionStrings) resource.strings.push_back({string[0], string[1]});
  return resource;
}
