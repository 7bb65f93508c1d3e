// Removing an empty folder: its own file, so that programs that never remove one (the launcher)
// do not carry it.
#include <unistd.h>

#include "platform/fs.h"
#include "platform/posix/native_path.h"

namespace platform {

bool RemoveEmptyFolder(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  return rmdir(posix::NativePath(path).c_str()) == 0;  // a link, a file or a full folder stays
}

}  // namespace platform
