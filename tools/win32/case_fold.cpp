// Case folding of ANSI names on Windows, by the system's own upper case.
#include <windows.h>

#include "tools/case_fold.h"

namespace tools {

std::string FoldCase(const std::string& name) {
  std::string folded = name;
  if (!folded.empty()) CharUpperBuffA(&folded[0], static_cast<DWORD>(folded.size()));
  return folded;
}

}  // namespace tools
