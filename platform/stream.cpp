// The portable streams: ByteStream's fixed-count helpers, TMemoryStream and TResourceStream.
// TFileStream lives in the backends.
#include "platform/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/exceptions.h"

namespace platform {
namespace {

// Block size of CopyFrom; the buffer lives on the stack.
constexpr int32_t kCopyBlockSize = 8192;
// Largest write of CopyFrom from a source's memory: large enough that the calls do not count,
// small enough that the system need not lock much of the mapping at once.
constexpr int32_t kDirectCopyPiece = 1 << 20;

// New position of a stream over size bytes, or -1 when it would lie before the start.
int64_t TargetPosition(int64_t offset, SeekOrigin origin, size_t position, size_t size) {
  int64_t base = origin == SeekOrigin::soBeginning ? 0
                 : origin == SeekOrigin::soCurrent ? static_cast<int64_t>(position)
                                                   : static_cast<int64_t>(size);
  if (offset < 0 && base + offset < 0) return -1;
  if (offset > 0 && base > INT64_MAX - offset) return -1;
  if (static_cast<uint64_t>(base + offset) > SIZE_MAX) return -1;
  return base + offset;
}

int32_t ReadFromBytes(const uint8_t* data, size_t size, size_t& position, void* buffer,
                      int32_t count) {
  if (count <= 0 || position >= size) return 0;
  size_t n = std::min(static_cast<size_t>(count), size - position);
  std::memcpy(buffer, data + position, n);
  position += n;
  return static_cast<int32_t>(n);
}

}  // namespace

int64_t ByteStream::Size() {
  int64_t here = Seek(0, SeekOrigin::soCurrent);
  int64_t end = Seek(0, SeekOrigin::soEnd);
  Seek(here, SeekOrigin::soBeginning);
  return end;
}

Fault ByteStream::TryReadBuffer(void* buffer, int32_t count) {
  if (count > 0 && Read(buffer, count) != count) return Fault(FaultKind::kReadError);
  return Fault();
}

Fault ByteStream::TryWriteBuffer(const void* buffer, int32_t count) {
  if (count > 0 && Write(buffer, count) != count) return Fault(FaultKind::kWriteError);
  return Fault();
}

Fault ByteStream::TryCopyFrom(ByteStream& source, int64_t count) {
  int64_t left = count;
  int64_t held = 0;
  if (const uint8_t* bytes = count > 0 ? source.HeldBytes(held) : nullptr) {
    // Straight from the source's memory: no copy through a buffer, and one write call per piece
    // instead of one per block (a stored entry of a launcher's resource is written from where
    // the system mapped it). A short source gives the whole blocks the block copy would write;
    // the loop below then meets the short end.
    const int64_t direct = held >= count ? count : held / kCopyBlockSize * kCopyBlockSize;
    for (int64_t done = 0; done < direct;) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(direct - done, kDirectCopyPiece));
      RETURN_IF_FAULT(TryWriteBuffer(bytes + done, n));
      source.Seek(n, SeekOrigin::soCurrent);
      done += n;
    }
    left -= direct;
  }
  uint8_t block[kCopyBlockSize];
  while (left > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(left, kCopyBlockSize));
    RETURN_IF_FAULT(source.TryReadBuffer(block, n));
    RETURN_IF_FAULT(TryWriteBuffer(block, n));
    left -= n;
  }
  return Fault();
}

#if defined(__cpp_exceptions)
void ByteStream::ReadBuffer(void* buffer, int32_t count) {
  if (Fault fault = TryReadBuffer(buffer, count)) RaisePlatformFault(fault);
}

void ByteStream::WriteBuffer(const void* buffer, int32_t count) {
  if (Fault fault = TryWriteBuffer(buffer, count)) RaisePlatformFault(fault);
}

int64_t ByteStream::CopyFrom(ByteStream& source, int64_t count) {
  if (Fault fault = TryCopyFrom(source, count)) RaisePlatformFault(fault);
  return count > 0 ? count : 0;
}
#endif

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  return ReadFromBytes(data_.data(), data_.size(), position_, buffer, count);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
#if defined(__cpp_exceptions)
  // Growth that memory cannot hold is the out-of-memory failure, as the class library's is.
  if (static_cast<size_t>(count) > SIZE_MAX - position_) throw EOutOfMemory();
  try {
    if (position_ + static_cast<size_t>(count) > data_.size())
      data_.resize(position_ + static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
#else
  if (static_cast<size_t>(count) > data_.max_size() - position_) return 0;
  if (position_ + static_cast<size_t>(count) > data_.size())
    data_.resize(position_ + static_cast<size_t>(count));
#endif
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += static_cast<size_t>(count);
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t target = TargetPosition(offset, origin, position_, data_.size());
  if (target < 0) return -1;
  position_ = static_cast<size_t>(target);
  return target;
}

int32_t TResourceStream::Read(void* buffer, int32_t count) {
  return ReadFromBytes(data_, size_, position_, buffer, count);
}

const uint8_t* TResourceStream::HeldBytes(int64_t& available) {
  available = position_ < size_ ? static_cast<int64_t>(size_ - position_) : 0;
  return data_ + (position_ < size_ ? position_ : size_);
}

int32_t TResourceStream::Write(const void*, int32_t) {
  return 0;
}

int64_t TResourceStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t target = TargetPosition(offset, origin, position_, size_);
  if (target < 0) return -1;
  position_ = static_cast<size_t>(target);
  return target;
}

}  // namespace platform
