// Safe extraction: the entry-name rules that `quarnel extract` and `quarnel test` apply by default.
// A name is refused when it is rooted ("\" or "/" first), carries a drive letter ("C:"), or holds a
// ".." component under either separator; such a name would write outside the target folder. The
// component itself keeps its own rules (a rooted name goes below the root of the drive); these
// rules are put in front of it through OnCheckFile.
#pragma once

#include <string>

#include "expander/quarnel.h"
#include "platform/exceptions.h"

namespace tools {

// Why a name would leave the target folder, or "" when it is safe.
std::string UnsafeNameReason(const std::string& name);

// Why Windows cannot create a file or folder of this name (one component of a path), or "" when
// it can: a character it refuses in names (< > : " | ? * or a control character), a trailing dot
// or blank, which it drops (the file would come out under another name), or a device name (CON,
// PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension, in any case).
std::string WindowsNameProblem(const std::string& component);

// Why no file can be written under this name on any system, or "": a NUL byte (the file system
// would take the name only up to it, and the entry would replace another file), another control
// character (Windows allows none in a name; here a line break or a terminal escape would end up
// in a file name), or a name of a folder rather than a file (empty, ending in a separator, or
// ending in a "." part). On Windows also a part that WindowsNameProblem finds.
std::string InvalidNameReason(const std::string& name);

// An entry whose name the safe rules refuse; the message names the entry and the reason.
class EUnsafeEntryName : public platform::Exception {
 public:
  EUnsafeEntryName(const std::string& name, const std::string& reason);
};

// Raises EUnsafeEntryName when UnsafeNameReason finds a reason.
void CheckEntryName(const std::string& name);

// The entry name that led to an output path: the path without the component's TargetPath in
// front, or the path itself for a rooted name, which the component does not prefix.
std::string EntryNameOfPath(const std::string& outputPath, const std::string& targetPath);

}  // namespace tools
