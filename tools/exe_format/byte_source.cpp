// Reading executable files in memory or through a stream.
#include "tools/exe_format/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/exceptions.h"
#include "platform/le_bytes.h"

namespace tools {

// Both sources share this little-endian decoding through the virtual ReadAt, and Get32 works the
// same way. The offset must lie inside Size(), as ReadAt requires.
uint16_t ByteSource::Get16(size_t at) {
  uint8_t b[2];
  ReadAt(at, b, sizeof b);
  return platform::GetLe16(b);
}

uint32_t ByteSource::Get32(size_t at) {
  uint8_t b[4];
  ReadAt(at, b, sizeof b);
  return platform::GetLe32(b);
}

// A zero-length range gives an empty vector without calling ReadAt, so a source never sees an
// empty read, not even one at the very end of the file.
std::vector<uint8_t> ByteSource::Bytes(size_t at, size_t length) {
  std::vector<uint8_t> bytes(length);
  if (length > 0) ReadAt(at, bytes.data(), length);
  return bytes;
}

void MemorySource::ReadAt(size_t offset, void* out, size_t length) {
  if (length > 0) std::memcpy(out, bytes_.data() + offset, length);
}

void StreamSource::ReadAt(size_t offset, void* out, size_t length) {
  // The parsers never ask beyond the end; a range outside the file is refused all the same.
  if (offset > size_ || length > size_ - offset) throw platform::EReadError();
  auto* to = static_cast<uint8_t*>(out);
  while (length > 0) {
    // A block is fetched only when offset falls outside the kept one. Blocks start at multiples of
    // kBlockSize, so offset 5000 loads bytes 4096..8191, or fewer near the end of the file. A read
    // that crosses 8192 goes round the loop again to load the next block.
    if (block_.empty() || offset < blockStart_ || offset >= blockStart_ + block_.size()) {
      blockStart_ = offset / kBlockSize * kBlockSize;
      block_.resize(std::min(kBlockSize, size_ - blockStart_));
      if (stream_.Seek(static_cast<int64_t>(blockStart_), platform::SeekOrigin::soBeginning) !=
          static_cast<int64_t>(blockStart_)) {
        // Clearing the block after a failed seek or read keeps a half-filled buffer from being
        // served as kept data on the next call.
        block_.clear();
        throw platform::EReadError();
      }
      try {
        stream_.ReadBuffer(block_.data(), static_cast<int32_t>(block_.size()));
      } catch (...) {
        block_.clear();
        throw;
      }
    }
    // n is the part of the request this block holds, counted from offset to the block's end.
    size_t n = std::min(length, blockStart_ + block_.size() - offset);
    std::memcpy(to, block_.data() + (offset - blockStart_), n);
    to += n;
    offset += n;
    length -= n;
  }
}

}  // namespace tools
