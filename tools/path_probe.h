// Questions about files asked before any output is written: whether anything at all stands at a
// path (a file, a folder, a link, even a dangling one), and whether a folder is a link (POSIX: a
// symbolic link; Windows: a reparse point, such as a junction), which extract's workers ask of the
// output tree; and whether a file opens for reading, which pack asks of its inputs.
// posix/path_probe.cpp and win32/path_probe.cpp answer them.
#pragma once

#include <string>

namespace tools {

// True when nothing stands at path (the name is free); false also when that cannot be told.
bool NothingAt(const std::string& path);

// True when path is a link (not followed); false for anything else and for a missing path.
bool IsLinkAt(const std::string& path);

// 0 when the file at the system path opens for reading, else why not (an errno value). Nothing
// waits: a FIFO put there after the caller saw a file opens at once, without a writer.
int OpenForReadingError(const std::string& systemPath);

}  // namespace tools
