// Path delimiters on Windows: "\" separates folders, ":" ends a drive letter.
#include "platform/fs.h"

namespace platform {

bool IsPathSeparator(char c) {
  return c == '\\';
}

bool IsPathDelimiter(char c) {
  return c == '\\' || c == ':';
}

bool EndsFolderRecursion(const std::string& folder) {
  return folder.size() < 3;  // "D:" and other paths this short
}

}  // namespace platform
