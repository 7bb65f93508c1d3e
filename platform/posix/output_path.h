// Creating an entry's file on POSIX without being led elsewhere: the last component of the path is
// never followed. A symbolic link, FIFO or socket standing there is removed and a regular file
// created in its place, as tar does (a device is refused), so that writing an entry can neither change a
// file outside the target folder through a link nor hang on a FIFO.
#pragma once

#include <string>

namespace platform {
namespace posix {

// Opens native for reading and writing, created or emptied, after removing a symbolic link,
// FIFO or socket that stands there; -1 with errno EEXIST for a device there. Returns the descriptor, or -1 with errno set
// (EACCES for an existing file without any write permission bit, which counts as read-only).
int CreateOutputFile(const std::string& native);

}  // namespace posix
}  // namespace platform
