// Console facts on POSIX.
#include <unistd.h>

#include <algorithm>

#include "tools/console.h"

namespace tools {

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool IsTerminal(std::FILE* stream) {
  // A null stream gives false before fileno is reached.
  return stream != nullptr && isatty(fileno(stream)) == 1;
}

// Nothing to do: POSIX streams draw no line between text and binary.
void SetBinaryStdio() {}

std::string DisplayPath(const std::string& path) {
  std::string shown = path;
  // Each backslash becomes a slash: "a\b" comes out as "a/b".
  std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}

}  // namespace tools
