// The raising forms of the platform's file-system calls, for builds with exceptions: the fault
// of the value-returning form raised as its exception.
#include "platform/fs.h"

namespace platform {

#if defined(__cpp_exceptions)
int64_t ExistingFileSize(const std::string& path) {
  Result<int64_t> size = TryExistingFileSize(path);
  if (!size.Ok()) RaisePlatformFault(size.Error());
  return size.Value();
}
#endif

}  // namespace platform
