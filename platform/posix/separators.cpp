// Path delimiters on POSIX: "/" as well as the "\" and ":" of Windows paths.
#include "platform/fs.h"

namespace platform {

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsPathDelimiter(char c) {
  return c == '\\' || c == '/' || c == ':';
}

bool EndsFolderRecursion(const std::string& folder) {
  for (char c : folder)
    if (!IsPathSeparator(c)) return false;
  return true;  // "", "/" (after its last separator was taken off, "")
}

}  // namespace platform
