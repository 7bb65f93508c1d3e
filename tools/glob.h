// Shell patterns for pack --exclude, as tar takes them: "*" any run of characters, "?" one
// character, "[abc]", "[a-z]" and "[!abc]" one of a set, "\" takes the next character as it is.
// Portable, so that the Windows build of quarnel matches the same way.
#pragma once

#include <string>

namespace tools {

// True when the whole of text matches pattern.
bool GlobMatch(const std::string& pattern, const std::string& text);

// True when a path below the base folder (components separated by "/") is excluded by pattern: a
// pattern without "/" matches any one component, a pattern with "/" the whole path; "./" in
// front makes it a whole path too, and a "/" at the end is dropped.
bool ExcludedBy(const std::string& pattern, const std::string& relativePath);

}  // namespace tools
