// The output-tree probes on POSIX: lstat, with "\" taken as a separator as the platform does.
#include <errno.h>
#include <sys/stat.h>

#include "tools/console.h"
#include "tools/path_probe.h"

namespace tools {

bool NothingAt(const std::string& path) {
  struct stat st;
  return lstat(DisplayPath(path).c_str(), &st) != 0 && errno == ENOENT;
}

bool IsLinkAt(const std::string& path) {
  struct stat st;
  return lstat(DisplayPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace tools
