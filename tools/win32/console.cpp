// Console facts on Windows.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "tools/console.h"

namespace tools {

bool StderrIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

// A null stream counts as no terminal instead of reaching _fileno.
bool IsTerminal(std::FILE* stream) {
  return stream != nullptr && _isatty(_fileno(stream)) != 0;
}

// Binary mode stops the runtime from writing "\n" as "\r\n" and from ending input at a Ctrl-Z
// byte.
void SetBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::string DisplayPath(const std::string& path) {
  return path;
}

}  // namespace tools
