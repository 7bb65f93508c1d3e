// TFileStream on a Win32 file handle. Create mode: read and write access, no sharing, always
// creating (an existing file is replaced). Read mode: an existing file, others may read.
#include <windows.h>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace platform {
namespace {

HANDLE AsHandle(intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

}  // namespace

TFileStream::TFileStream() noexcept : handle_(-1) {}

Fault TFileStream::Open(const std::string& path, Mode requested) {
  // Windows follows no link of its own here: an entry's file is created like any other.
  const Mode mode =
      requested == fmCreateEntry || requested == fmCreateEntryWritable ? fmCreate : requested;
  const Fault failed(mode == fmCreate ? FaultKind::kCreateError : FaultKind::kOpenError, path);
  if (AsHandle(handle_) != INVALID_HANDLE_VALUE) return failed;  // a stream holds one file
  // The system takes a name up to a NUL byte: the file would be another one.
  if (path.find('\0') != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return failed;
  }
  // A read-only file is not replaced. Windows refuses it by itself; Wine run by root would not.
  // The caller of fmCreateEntryWritable has just asked.
  if (mode == fmCreate && requested != fmCreateEntryWritable) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
      return failed;
  }
  HANDLE h = mode == fmCreate ? CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                              : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed;
  handle_ = reinterpret_cast<intptr_t>(h);
  return Fault();
}

#if defined(__cpp_exceptions)
TFileStream::TFileStream(const std::string& path, Mode mode) : handle_(-1) {
  if (Fault fault = Open(path, mode)) RaisePlatformFault(fault);
}
#endif

TFileStream::~TFileStream() {
  Close();
}

void TFileStream::Close() noexcept {
  if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  DWORD done = 0;
  if (!ReadFile(AsHandle(handle_), buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
  return static_cast<int32_t>(done);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  DWORD done = 0;
  if (!WriteFile(AsHandle(handle_), buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
  return static_cast<int32_t>(done);
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  DWORD method = origin == SeekOrigin::soBeginning ? FILE_BEGIN
                 : origin == SeekOrigin::soCurrent ? FILE_CURRENT
                                                   : FILE_END;
  LARGE_INTEGER distance, at;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(AsHandle(handle_), distance, &at, method)) return -1;
  return at.QuadPart;
}

}  // namespace platform
