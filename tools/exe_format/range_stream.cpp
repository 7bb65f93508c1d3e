// Reading a range of a stream in place.
#include "tools/exe_format/range_stream.h"

#include <algorithm>

namespace tools {

TRangeStream::TRangeStream(std::unique_ptr<platform::ByteStream> file, int64_t offset, int64_t size)
    : file_(std::move(file)), offset_(offset), size_(size) {}

int32_t TRangeStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  // Clamped to what is left of the range: with size_ 100, position_ 90 and count 50, wanted is 10.
  int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, size_ - position_));
  int64_t at = offset_ + position_;
  // A seek is made only when the last read did not leave file_ here; a failed seek stores what it
  // returned, so the next read tries again.
  if (filePosition_ != at) {
    filePosition_ = file_->Seek(at, platform::SeekOrigin::soBeginning);
    if (filePosition_ != at) return 0;
  }
  int32_t got = file_->Read(buffer, wanted);
  if (got <= 0) {
    // Marked unknown, so the next read seeks instead of trusting where file_ stopped.
    filePosition_ = -1;
    return 0;
  }
  position_ += got;
  filePosition_ += got;
  return got;
}

int32_t TRangeStream::Write(const void*, int32_t) {
  return 0;
}

int64_t TRangeStream::Seek(int64_t offset, platform::SeekOrigin origin) {
  int64_t base = origin == platform::SeekOrigin::soBeginning ? 0
                 : origin == platform::SeekOrigin::soCurrent ? position_
                                                             : size_;
  if (offset < 0 && base + offset < 0) return -1;
  // Refuses positions whose file offset, offset_ plus position_, would overflow in Read.
  if (offset > 0 && base > INT64_MAX - offset - offset_) return -1;
  position_ = base + offset;
  return position_;
}

}  // namespace tools
