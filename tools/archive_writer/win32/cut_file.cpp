// Cutting a file through its handle: the end of the file is set at the file pointer.
#include <windows.h>

#include <cstdint>

namespace tools {

bool CutFile(intptr_t handle, int64_t length) {
  HANDLE file = reinterpret_cast<HANDLE>(handle);
  LARGE_INTEGER at;
  at.QuadPart = length;
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

}  // namespace tools
