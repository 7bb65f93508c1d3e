// Folder links on POSIX: lstat each folder of the path, and resolve the links found.
#include <stdlib.h>
#include <sys/stat.h>

#include "tools/folder_links.h"

namespace tools {
namespace {

// The path with every link resolved, ending in "/"; "" when it cannot be resolved.
std::string Resolved(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string s = resolved;
  free(resolved);
  return s == "/" ? s : s + "/";
}

}  // namespace

std::string LinkLeadingOut(const std::string& target, const std::string& name) {
  // The target is resolved once a link is met: most paths pass none, and a name without a
  // folder passes no folder at all.
  std::string root;
  for (size_t slash = name.find('/'); slash != std::string::npos;
       slash = name.find('/', slash + 1)) {
    const std::string folder = target + name.substr(0, slash);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) return {};
    if (!S_ISLNK(st.st_mode)) continue;
    if (root.empty()) root = Resolved(target);
    if (root.empty()) return {};
    if (Resolved(folder).compare(0, root.size(), root) != 0) return name.substr(0, slash);
  }
  return {};
}

}  // namespace tools
