// Folder links on the way to an output path: extract refuses an entry whose folders pass through
// a symbolic link that leads outside the target folder, as libarchive's secure-symlinks rule does.
// posix/folder_links.cpp looks; on Windows no such links are followed and nothing is found.
#pragma once

#include <string>

namespace tools {

// The first folder of name (relative, components separated by "/") below target (absolute,
// ending in "/") that is a symbolic link leading outside target, or "" when there is none.
// Folders that do not exist yet are made by the component and are no links.
std::string LinkLeadingOut(const std::string& target, const std::string& name);

}  // namespace tools
