// Removing an empty folder: its own file, so that programs that never remove one (the launcher)
// do not carry it.
#include <windows.h>

#include "platform/fs.h"

namespace platform {

bool RemoveEmptyFolder(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  return RemoveDirectoryA(path.c_str()) != 0;  // a folder that holds anything stays
}

}  // namespace platform
