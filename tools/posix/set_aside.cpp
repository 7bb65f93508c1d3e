// Files set aside on POSIX: a name made by mkstemp beside the file (".NAME.XXXXXX"), rename(2)
// there and back, unlink(2) once the entry is whole. A regular file leaves an empty file of its
// owner and permissions in its place.
#include "tools/set_aside.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_path.h"

namespace tools {
namespace {

// An empty file at native with the owner and permission bits of st, the file set aside: the
// entry's file is then written into it as into the old file emptied in place, so that its
// permissions (a private file stays private) and owner come out as they did.
bool MakeEmptyLike(const std::string& native, const struct stat& st) {
  int fd;
  do {
    fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // Given where the process may give it (root); else the file is the process's own, as a new
  // one would be.
  const bool owned = fchown(fd, st.st_uid, st.st_gid) == 0;
  static_cast<void>(owned);
  const bool done = fchmod(fd, st.st_mode & 07777) == 0;
  close(fd);
  if (!done) unlink(native.c_str());
  return done;
}

}  // namespace

void TSetAside::Take(const std::string& path) {
  Drop();
  const std::string native = platform::posix::NativePath(path);
  const int saved = errno;
  struct stat st;
  // A disk that cannot hold the new file beside the old one would fail an entry that replacing
  // in place writes; the old file's size stands for the new one's.
  if (lstat(native.c_str(), &st) != 0 ||
      !(S_ISLNK(st.st_mode) ||
        (S_ISREG(st.st_mode) && !platform::posix::IsReadOnlyMode(st.st_mode) &&
         !TooLittleRoomBeside(path, st.st_size)))) {
    errno = saved;
    return;
  }
  const size_t slash = native.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  // A long name is shortened: the new name must fit where the old one did.
  std::string aside = native.substr(0, start) + "." + native.substr(start, 200) + ".XXXXXX";
  const int fd = mkstemp(&aside[0]);
  if (fd >= 0) {
    close(fd);
    if (rename(native.c_str(), aside.c_str()) != 0) {
      unlink(aside.c_str());
    } else if (S_ISREG(st.st_mode) && !MakeEmptyLike(native, st)) {
      rename(aside.c_str(), native.c_str());  // replaced in place after all
    } else {
      path_ = native;
      aside_ = aside;
    }
  }
  errno = saved;
}

void TSetAside::Drop() noexcept {
  if (aside_.empty()) return;
  const int saved = errno;
  unlink(aside_.c_str());
  aside_.clear();
  errno = saved;
}

void TSetAside::Restore() noexcept {
  if (aside_.empty()) return;
  const int saved = errno;
  // Whatever stands at the path now was written by this run. Should the move fail, the old file
  // stays under its new name rather than go.
  rename(aside_.c_str(), path_.c_str());
  aside_.clear();
  errno = saved;
}

}  // namespace tools
