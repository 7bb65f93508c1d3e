// Two questions extract's workers ask about the output tree before they write: whether anything
// at all stands at a path (a file, a folder, a link, even a dangling one), and whether a folder
// is a link (POSIX: a symbolic link; Windows: a reparse point, such as a junction).
// posix/path_probe.cpp and win32/path_probe.cpp answer them.
#pragma once

#include <string>

namespace tools {

// True when nothing stands at path (the name is free); false also when that cannot be told.
bool NothingAt(const std::string& path);

// True when path is a link (not followed); false for anything else and for a missing path.
bool IsLinkAt(const std::string& path);

}  // namespace tools
