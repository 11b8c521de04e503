// Address reader: buffered binary reading of the six bytes at an offset, and their text form.
#include "address.h"

#include <cstdio>
#include <memory>

#include "platform/files.h"

namespace {

static_assert(sizeof(off_t) == 8, "file positions must be 64-bit to measure files of 4 GiB");

constexpr uint64_t kMaxSize32 = 0xFFFFFFFF;
constexpr size_t kSkipChunk = 4096;

struct FileCloser {
  void operator()(FILE* file) const { (void)fclose(file); }  // nothing was written
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// For input that cannot seek or tell its size (a pipe, a file of /proc): skip `offset` bytes, then
// take six. Running out of data is the same outcome as a file too small for the offset; a read
// error is a short read.
ReadOutcome ReadForward(FILE* file, uint32_t offset, AddressBytes* bytes) {
  unsigned char scratch[kSkipChunk];
  uint32_t remaining = offset;
  while (remaining > 0) {
    const size_t want = remaining < kSkipChunk ? remaining : kSkipChunk;
    const size_t got = fread(scratch, 1, want, file);
    if (got == 0) break;
    remaining -= static_cast<uint32_t>(got);
  }
  if (remaining == 0 && fread(bytes->data(), 1, kAddressLength, file) == kAddressLength) {
    return ReadOutcome::kRead;
  }
  return ferror(file) ? ReadOutcome::kShortRead : ReadOutcome::kOffsetTooHigh;
}

}  // namespace

ReadOutcome ReadAddressBytes(const char* file_name, int32_t offset, AddressBytes* bytes) {
  FileHandle file(OpenForReading(file_name));
  if (!file) return ReadOutcome::kOpenFailed;
  // Unbuffered, the stream reads just the bytes asked for rather than a block around them.
  (void)setvbuf(file.get(), nullptr, _IONBF, 0);
  bytes->fill(0);

  // The size the system reports: 0 for input that cannot seek.
  uint32_t size = 0;
  const bool seekable = fseeko(file.get(), 0, SEEK_END) == 0;
  if (seekable) {
    const off_t end_position = ftello(file.get());
    if (end_position < 0) return ReadOutcome::kShortRead;
    const auto size64 = static_cast<uint64_t>(end_position);
    size = size64 > kMaxSize32 ? static_cast<uint32_t>(kMaxSize32) : static_cast<uint32_t>(size64);
  } else {
    clearerr(file.get());
  }
  // offset + 6 in 32 bits: a negative offset wraps to a large unsigned end, or from -6 to -2 to
  // a small one.
  const uint32_t address_end =
      static_cast<uint32_t>(offset) + static_cast<uint32_t>(kAddressLength);
  // A negative offset reads nothing, from any kind of input: the size test alone picks its
  // outcome. (Some devices, /dev/zero among them, would seek there and read.)
  if (offset < 0) return size < address_end ? ReadOutcome::kOffsetTooHigh : ReadOutcome::kShortRead;

  if (!seekable) return ReadForward(file.get(), static_cast<uint32_t>(offset), bytes);
  if (size < address_end) {
    // Files of /proc and some devices report no size and still hold data: read them forward.
    if (size != 0) return ReadOutcome::kOffsetTooHigh;
    if (fseeko(file.get(), 0, SEEK_SET) != 0) return ReadOutcome::kShortRead;
    return ReadForward(file.get(), static_cast<uint32_t>(offset), bytes);
  }
  if (fseeko(file.get(), offset, SEEK_SET) != 0) return ReadOutcome::kShortRead;
  if (fread(bytes->data(), 1, kAddressLength, file.get()) != kAddressLength) {
    return ReadOutcome::kShortRead;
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
