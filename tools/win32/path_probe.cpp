// The file probes on Windows: the attributes of the path itself for the output tree; fopen for
// pack's inputs (no FIFO waits there).
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "tools/path_probe.h"

namespace tools {

bool NothingAt(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsLinkAt(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int OpenForReadingError(const std::string& systemPath) {
  std::FILE* f = std::fopen(systemPath.c_str(), "rb");
  if (!f) return errno;
  std::fclose(f);
  return 0;
}

}  // namespace tools
