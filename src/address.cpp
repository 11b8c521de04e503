// Address reader: the six bytes at an offset of the input, and their text form.
#include "address.h"

namespace {

constexpr uint64_t kMaxSize32 = 0xFFFFFFFF;
constexpr size_t kSkipChunk = 4096;

// For input that cannot seek or tell its size (a pipe, a file of /proc): skip `offset` bytes, then
// take six. Running out of data is the same outcome as a file too small for the offset; a read
// error is a short read.
ReadOutcome ReadForward(InputFile* file, uint32_t offset, AddressBytes* bytes) {
  unsigned char scratch[kSkipChunk];
  uint32_t remaining = offset;
  while (remaining > 0) {
    const ptrdiff_t got = file->Read(scratch, remaining < kSkipChunk ? remaining : kSkipChunk);
    if (got < 0) return ReadOutcome::kReadFailed;
    if (got == 0) return ReadOutcome::kOffsetTooHigh;
    remaining -= static_cast<uint32_t>(got);
  }
  size_t taken = 0;
  while (taken < kAddressLength) {
    const ptrdiff_t got = file->Read(bytes->data() + taken, kAddressLength - taken);
    if (got < 0) return ReadOutcome::kReadFailed;
    if (got == 0) return ReadOutcome::kOffsetTooHigh;
    taken += static_cast<size_t>(got);
  }
  return ReadOutcome::kRead;
}

}  // namespace

ReadOutcome ReadAddressBytes(InputFile* file, int32_t offset, AddressBytes* bytes) {
  bytes->fill(0);

  uint64_t size64 = 0;
  const InputSize measured = file->Size(&size64);
  if (measured == InputSize::kFailed) return ReadOutcome::kReadFailed;
  const bool seekable = measured == InputSize::kKnown;
  const uint32_t size =
      size64 > kMaxSize32 ? static_cast<uint32_t>(kMaxSize32) : static_cast<uint32_t>(size64);
  const uint32_t address_end =
      static_cast<uint32_t>(offset) + static_cast<uint32_t>(kAddressLength);
  // Some devices, /dev/zero among them, would seek to a negative offset and read there.
  if (offset < 0)
    return size < address_end ? ReadOutcome::kOffsetTooHigh : ReadOutcome::kReadFailed;

  if (!seekable) return ReadForward(file, static_cast<uint32_t>(offset), bytes);
  if (size < address_end) {
    // Files of /proc and some devices report no size and still hold data: read them forward.
    if (size != 0) return ReadOutcome::kOffsetTooHigh;
    if (!file->Rewind()) return ReadOutcome::kReadFailed;
    return ReadForward(file, static_cast<uint32_t>(offset), bytes);
  }
  if (!file->ReadAt(static_cast<uint64_t>(offset), bytes->data(), kAddressLength)) {
    return ReadOutcome::kReadFailed;
  }
  return ReadOutcome::kRead;
}

void FormatAddress(const AddressBytes& bytes, char (&text)[kAddressTextLength + 1]) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  char* out = text;
  for (size_t i = 0; i < kAddressLength; ++i) {
    if (i > 0) *out++ = ':';
    *out++ = kHexDigits[bytes[i] >> 4];
    *out++ = kHexDigits[bytes[i] & 0x0F];
  }
  *out = '\0';
}
