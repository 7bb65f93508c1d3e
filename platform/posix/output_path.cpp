// Output files that replace links and special files instead of following them.
#include "platform/posix/output_path.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_path.h"

namespace platform {
namespace posix {

int CreateOutputFile(const std::string& native) {
  struct stat st;
  if (lstat(native.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode)) {
      errno = EACCES;
      return -1;
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      errno = EEXIST;  // a device is never removed: nothing an archive holds replaces one
      return -1;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && unlink(native.c_str()) != 0) return -1;
  }
  // O_NOFOLLOW: a link made between the check and the open fails the open instead of being
  // followed. O_NONBLOCK: a FIFO made there meanwhile does not block; it is refused below.
  int fd;
  do {
    fd = open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
              0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EEXIST;
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace posix
}  // namespace platform
