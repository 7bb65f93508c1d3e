// Target folders and free space: the path operations the expander runs before it creates an
// output file. CreateFolderPath makes the missing folders of a path, top down; SpaceAvailable
// measures the room for a file at a path, counting a file that is already there and would be
// replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "expander/folder_memo.h"
#include "platform/fault.h"

namespace expander {

// Free bytes for writing at a path, or -1 when they cannot be determined. The default is the
// file system's own figure (platform::FreeSpaceFor); tests put a fixed figure in its place.
using TFreeSpaceQuery = std::function<int64_t(const std::string& path)>;

// True when Path names an existing folder.
bool FolderExists(const std::string& Path);

// Makes sure the folder Path and all its missing parents exist. A path that is shorter than 3
// characters once a trailing separator is cut (a drive root such as "D:") counts as present.
// EInOutError with the system's code when a folder cannot be created.
[[nodiscard]] platform::Fault TryCreateFolderPath(const std::string& Path);
// The same within an extraction run: a folder the run has found or created is not asked about
// again, and the folders found and created are noted.
[[nodiscard]] platform::Fault TryCreateFolderPath(const std::string& Path, TFolderMemo& memo);

// Free bytes of the drive (file system) of Path plus the size of a file already at Path; -1 plus
// that size when the free space is unknown. EInOutError when the existing file cannot be opened
// for reading and writing, measured or closed (a read-only file, for one).
[[nodiscard]] platform::Result<int64_t> TrySpaceAvailable(const std::string& Path,
                                                          const TFreeSpaceQuery& freeSpace);
// The same within an extraction run: in a folder the run created and has created no file in,
// there is no file to ask about. writableKnown tells whether the test has found that a file that
// is to replace Path may be created without asking about a read-only file there again: there is
// none, or there is one that was opened for writing just now.
[[nodiscard]] platform::Result<int64_t> TrySpaceAvailable(const std::string& Path,
                                                          const TFreeSpaceQuery& freeSpace,
                                                          const TFolderMemo& memo,
                                                          bool& writableKnown);

#if defined(__cpp_exceptions)
// The same, raising the fault as its exception.
void CreateFolderPath(const std::string& Path);
int64_t SpaceAvailable(const std::string& Path);
int64_t SpaceAvailable(const std::string& Path, const TFreeSpaceQuery& freeSpace);
#endif

}  // namespace expander
