// Cutting memory and file streams; the file's own cut is the platform's (CutFile).
#include "tools/archive_writer/cut_stream.h"

#include "platform/exceptions.h"

namespace tools {

// Cuts the open file behind handle (a HANDLE or a file descriptor) to length bytes; false on
// failure. In posix/ and win32/.
bool CutFile(intptr_t handle, int64_t length);

void CutStream(platform::ByteStream& stream, int64_t length) {
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&stream)) {
    if (static_cast<uint64_t>(length) < memory->Bytes().size())
      memory->Bytes().resize(static_cast<size_t>(length));
  } else if (auto* file = dynamic_cast<platform::TFileStream*>(&stream)) {
    if (!CutFile(file->Handle(), length)) throw platform::EWriteError();
  } else {
    throw platform::Exception("This stream cannot be cut short");
  }
  stream.Seek(length, platform::SeekOrigin::soBeginning);
}

}  // namespace tools
