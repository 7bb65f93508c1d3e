// Cutting a file through its descriptor.
#include <unistd.h>

#include <cstdint>

namespace tools {

bool CutFile(intptr_t handle, int64_t length) {
  return ::ftruncate(static_cast<int>(handle), static_cast<off_t>(length)) == 0;
}

}  // namespace tools
