// A read-only stream over a range of another stream: the archive that a launcher carries, read
// in place from the launcher's file. Positions count from the start of the range, the end of the
// range is the end of the stream, and nothing outside the range is ever read.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/stream.h"

namespace tools {

class TRangeStream : public platform::ByteStream {
 public:
  // The size bytes of file from offset on; the range must lie inside the file.
  TRangeStream(std::unique_ptr<platform::ByteStream> file, int64_t offset, int64_t size);

  // Fewer bytes than asked at the end of the range, none beyond it.
  int32_t Read(void* buffer, int32_t count) override;
  // Takes nothing: the stream is read only.
  int32_t Write(const void* buffer, int32_t count) override;
  // soEnd counts from the end of the range. Like a memory stream it may be moved beyond the end
  // (reading there delivers nothing), never before the start (-1, the position unchanged).
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override;

 private:
  std::unique_ptr<platform::ByteStream> file_;
  int64_t offset_;             // of the range in the file
  int64_t size_;               // of the range
  int64_t position_ = 0;       // in the range
  int64_t filePosition_ = -1;  // of file_, when known; saves a seek per sequential read
};

}  // namespace tools
