// TFileStream on a POSIX file descriptor. POSIX has no share modes: "no sharing" of the create
// mode is not enforced here. A file without write permission counts as read-only and is not
// replaced, also for root, as on Windows; for an entry's file a link or FIFO at the path is
// replaced (output_path.h).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exceptions.h"
#include "platform/posix/native_path.h"
#include "platform/posix/output_path.h"
#include "platform/stream.h"

namespace platform {

TFileStream::TFileStream() noexcept : handle_(-1) {}

Fault TFileStream::Open(const std::string& path, Mode mode) {
  const Fault failed = Fault(mode == fmOpenRead || mode == fmOpenReadFile ? FaultKind::kOpenError
                                                                          : FaultKind::kCreateError,
                             path)
                           .WithPath(path);
  if (handle_ >= 0) return failed;  // a stream holds one file
  // A name is taken up to a NUL byte: the file would be another one. No file has such a name.
  if (path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return failed;
  }
  std::string native = posix::NativePath(path);
  int fd = -1;
  if (mode == fmCreateEntry || mode == fmCreateEntryWritable) {
    // The last component is never followed: a link or FIFO there is replaced by the file.
    fd = posix::CreateOutputFile(native);
  } else if (mode == fmCreate) {
    struct stat st;
    if (stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && posix::IsReadOnlyMode(st.st_mode))
      errno = EACCES;
    else
      do {
        fd = open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      } while (fd < 0 && errno == EINTR);
  } else if (mode == fmOpenReadFile) {
    // Without O_NONBLOCK the open of a FIFO waits until some program opens it for writing.
    do {
      fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      struct stat st;
      int err = 0;
      if (fstat(fd, &st) != 0)
        err = errno;
      else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
      else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
      if (err != 0) {
        close(fd);
        fd = -1;
        errno = err;
      }
    }
  } else {
    do {
      fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  // errno stays as the open left it, for a caller that tells the reason in its own words.
  if (fd < 0) return failed;
  handle_ = fd;
  return Fault();
}

#if defined(__cpp_exceptions)
TFileStream::TFileStream(const std::string& path, Mode mode) : handle_(-1) {
  if (Fault fault = Open(path, mode)) {
    const int err = errno;  // the reason, kept for the caller past the making of the exception
    try {
      RaisePlatformFault(fault);
    } catch (...) {
      errno = err;
      throw;
    }
  }
}
#endif

TFileStream::~TFileStream() {
  Close();
}

void TFileStream::Close() noexcept {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    ssize_t n = read(static_cast<int>(handle_), static_cast<char*>(buffer) + done,
                     static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    ssize_t n = write(static_cast<int>(handle_), static_cast<const char*>(buffer) + done,
                      static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::soBeginning ? SEEK_SET
               : origin == SeekOrigin::soCurrent ? SEEK_CUR
                                                 : SEEK_END;
  off_t at = lseek(static_cast<int>(handle_), static_cast<off_t>(offset), whence);
  return at < 0 ? -1 : static_cast<int64_t>(at);
}

}  // namespace platform
