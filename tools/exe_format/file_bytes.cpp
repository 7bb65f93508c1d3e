// Whole-file reads and writes.
#include "tools/exe_format/file_bytes.h"

#include <limits>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace tools {

// The 2 GiB limit matches the int32_t byte count that ReadBuffer and WriteBuffer take, so the
// casts below cannot wrap.
size_t CheckedFileSize(platform::ByteStream& file, const std::string& path) {
  int64_t size = file.Size();
  if (size < 0) throw platform::EReadError();  // a file whose end cannot be found
  if (size > std::numeric_limits<int32_t>::max())
    throw platform::Exception(path + " is larger than 2 GiB");
  return static_cast<size_t>(size);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  platform::TFileStream file(path, platform::TFileStream::fmOpenRead);
  size_t size = CheckedFileSize(file, path);
  std::vector<uint8_t> bytes(size);
  // An empty file skips the read, so no call is made with the data() of an empty vector.
  file.Seek(0, platform::SeekOrigin::soBeginning);
  if (size > 0) file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  platform::TFileStream file(path, platform::TFileStream::fmCreate);
  // Empty bytes still leave the file created, and emptied if it existed, since fmCreate opens it
  // before anything is written.
  if (!bytes.empty()) file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace tools
