// Random access to the bytes of an executable file, for the header and resource parsers: a file
// already in memory, or an open stream read only at the ranges the parsers look at (so that
// finding a launcher's archive does not read the archive). The parsers check every range
// against Size() before they read it; a source only fetches the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/stream.h"

namespace tools {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  virtual size_t Size() const = 0;
  // Copies the length bytes at offset, which lie inside Size(), to out.
  virtual void ReadAt(size_t offset, void* out, size_t length) = 0;

  uint16_t Get16(size_t at);
  uint32_t Get32(size_t at);
  std::vector<uint8_t> Bytes(size_t at, size_t length);
};

// The bytes of a whole file in memory, which the caller keeps.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  size_t Size() const override { return bytes_.size(); }
  void ReadAt(size_t offset, void* out, size_t length) override;

 private:
  const std::vector<uint8_t>& bytes_;
};

// An open file of size bytes, which the caller keeps, read through Seek and Read. The parsers
// read many small neighbouring fields, so the last block read is kept. EReadError when the file
// delivers fewer bytes than its size promised (it shrank meanwhile).
class StreamSource : public ByteSource {
 public:
  StreamSource(platform::ByteStream& stream, size_t size) : stream_(stream), size_(size) {}

  size_t Size() const override { return size_; }
  void ReadAt(size_t offset, void* out, size_t length) override;

 private:
  // A few directory entries or a section table fit; the resource data is never read here.
  static constexpr size_t kBlockSize = 4096;

  platform::ByteStream& stream_;
  size_t size_;
  std::vector<uint8_t> block_;  // the bytes from blockStart_ on; empty before the first read
  size_t blockStart_ = 0;
};

}  // namespace tools
