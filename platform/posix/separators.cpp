// Path delimiters on POSIX: "/" as well as the "\" of Windows paths. There are no drive letters,
// and ":" is a character like any other in a name ("Foo::Bar.3pm"): it delimits nothing.
#include "platform/fs.h"

namespace platform {

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsPathDelimiter(char c) {
  return IsPathSeparator(c);
}

bool EndsFolderRecursion(const std::string& folder) {
  for (char c : folder)
    if (!IsPathSeparator(c)) return false;
  return true;  // "", "/" (after its last separator was taken off, "")
}

}  // namespace platform
