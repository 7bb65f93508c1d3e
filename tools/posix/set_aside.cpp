// Files set aside on POSIX: a name made by mkstemp beside the file (".NAME.XXXXXX"), rename(2)
// there and back, unlink(2) once the entry is whole. A regular file leaves an empty file of its
// owner and permissions in its place. Where it cannot be moved, a copy in the temporary folder
// keeps its bytes while the entry is written over it in place.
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
  // An owner the process cannot give (another user's file) fails it: the file is then kept by a
  // copy and written in place, which keeps its owner. The set-user-ID and set-group-ID bits are
  // not passed on: they belonged to the old program, not to what the archive brings.
  const bool done = fchown(fd, st.st_uid, st.st_gid) == 0 && fchmod(fd, st.st_mode & 01777) == 0;
  close(fd);
  if (!done) unlink(native.c_str());
  return done;
}

// Copies what is left to read from `from` to `to`; false on a failed read or write.
bool CopyRest(int from, int to) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Moves the file at native (st) to a new name beside it; the new name, or "" when it cannot.
std::string MoveBeside(const std::string& native, const struct stat& st) {
  const size_t slash = native.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  // A long name is shortened: the new name must fit where the old one did.
  std::string aside = native.substr(0, start) + "." + native.substr(start, 200) + ".XXXXXX";
  const int fd = mkstemp(&aside[0]);
  if (fd < 0) return {};
  close(fd);
  if (rename(native.c_str(), aside.c_str()) != 0) {
    unlink(aside.c_str());
    return {};
  }
  if (S_ISREG(st.st_mode) && !MakeEmptyLike(native, st)) {
    rename(aside.c_str(), native.c_str());
    return {};
  }
  return aside;
}

// A copy of the regular file at native (st) in the temporary folder ($TMPDIR, else /tmp), with
// its dates; its path, or "" when it cannot be made whole.
std::string CopyToTemporaryFolder(const std::string& native, const struct stat& st) {
  const char* folder = getenv("TMPDIR");
  std::string copy = std::string(folder && *folder ? folder : "/tmp") + "/quarnel-kept-XXXXXX";
  if (TooLittleRoomBeside(copy, st.st_size)) return {};
  const int to = mkstemp(&copy[0]);
  if (to < 0) return {};
  const int from = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  const bool whole = from >= 0 && CopyRest(from, to) && futimens(to, times) == 0;
  if (from >= 0) close(from);
  if (close(to) != 0 || !whole) {
    unlink(copy.c_str());
    return {};
  }
  return copy;
}

}  // namespace

bool TSetAside::Take(const std::string& path) {
  Drop();
  const std::string native = platform::posix::NativePath(path);
  const int saved = errno;
  struct stat st;
  if (lstat(native.c_str(), &st) != 0 ||
      !(S_ISLNK(st.st_mode) ||
        (S_ISREG(st.st_mode) && !platform::posix::IsReadOnlyMode(st.st_mode)))) {
    errno = saved;
    return true;
  }
  // A disk that cannot hold the new file beside the old one would fail an entry that replacing
  // in place writes; the old file's size stands for the new one's.
  if (S_ISLNK(st.st_mode) || !TooLittleRoomBeside(path, st.st_size))
    aside_ = MoveBeside(native, st);
  if (aside_.empty() && S_ISREG(st.st_mode)) {
    aside_ = CopyToTemporaryFolder(native, st);
    copied_ = !aside_.empty();
    keptMode_ = st.st_mode & 07777;
  }
  if (!aside_.empty()) path_ = native;
  errno = saved;
  return !aside_.empty();
}

void TSetAside::Drop() noexcept {
  if (aside_.empty()) return;
  const int saved = errno;
  unlink(aside_.c_str());
  aside_.clear();
  copied_ = false;
  errno = saved;
}

void TSetAside::Restore() noexcept {
  if (aside_.empty()) return;
  const int saved = errno;
  if (!copied_) {
    // Whatever stands at the path now was written by this run. Should the move fail, the old
    // file stays under its new name rather than go.
    rename(aside_.c_str(), path_.c_str());
  } else {
    // The old file was written over in place (a failed entry's file is not removed then): its
    // bytes go back into it, with its dates and permission bits as far as the process may set
    // them (writing may have cleared a set-user-ID bit). Should that fail, the copy stays in the
    // temporary folder.
    const int from = open(aside_.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = open(path_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    bool whole = from >= 0 && to >= 0 && fstat(from, &st) == 0 && CopyRest(from, to);
    if (whole) {
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      const bool bits = fchmod(to, keptMode_) == 0;
      const bool dates = futimens(to, times) == 0;
      static_cast<void>(bits);
      static_cast<void>(dates);
    }
    if (from >= 0) close(from);
    if (to >= 0 && close(to) != 0) whole = false;
    if (whole) unlink(aside_.c_str());
  }
  aside_.clear();
  copied_ = false;
  errno = saved;
}

}  // namespace tools
