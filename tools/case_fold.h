// Names compared as Windows compares them: without regard to case. Two entries whose names fold
// to the same text would become one file on Windows. posix/case_fold.cpp folds UTF-8 names with
// the C library's wide-character upper case of the C.UTF-8 locale; win32/case_fold.cpp folds the
// system's ANSI names with CharUpperBuffA.
#pragma once

#include <string>

namespace tools {

// The name in upper case, for comparison only.
std::string FoldCase(const std::string& name);

}  // namespace tools
