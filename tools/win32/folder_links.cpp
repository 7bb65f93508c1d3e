// Folder links on Windows: the tool follows none of its own, so none is found.
#include "tools/folder_links.h"

namespace tools {

std::string LinkLeadingOut(const std::string&, const std::string&) {
  return {};
}

}  // namespace tools
