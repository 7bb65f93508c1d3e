// The file probes on POSIX: lstat, with "\" taken as a separator as the platform does, for the
// output tree; a non-blocking open for pack's inputs.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

int OpenForReadingError(const std::string& systemPath) {
  int fd;
  do {
    fd = open(systemPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

}  // namespace tools
