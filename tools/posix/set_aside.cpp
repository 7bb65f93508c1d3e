// Files set aside on POSIX: a name made by mkstemp beside the file (".NAME.XXXXXX"), rename(2)
// there and back, unlink(2) once the entry is whole.
#include "tools/set_aside.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_path.h"

namespace tools {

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
    if (rename(native.c_str(), aside.c_str()) == 0) {
      path_ = native;
      aside_ = aside;
    } else {
      unlink(aside.c_str());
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
