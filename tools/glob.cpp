// Shell pattern matching.
#include "tools/glob.h"

namespace tools {
namespace {

// Matches the set that starts after "[" at pattern[p]; on success sets p past the closing "]".
// A set without its "]" is no set: "[" then matches itself.
bool MatchSet(const std::string& pattern, size_t& p, char c, bool& isSet) {
  size_t i = p;
  bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negate) ++i;
  bool found = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    char lo = pattern[i];
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      if (c >= lo && c <= pattern[i + 2]) found = true;
      i += 3;
    } else {
      if (c == lo) found = true;
      ++i;
    }
  }
  isSet = i < pattern.size();
  if (!isSet) return c == '[';
  p = i + 1;
  return found != negate;
}

}  // namespace

bool GlobMatch(const std::string& pattern, const std::string& text) {
  // Iterative matching with one remembered "*": the classic linear backtracking.
  size_t p = 0, t = 0, starP = std::string::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      char pc = pattern[p];
      if (pc == '*') {
        starP = ++p;
        starT = t;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++t;
        continue;
      }
      if (pc == '[') {
        size_t q = p + 1;
        bool isSet = false;
        if (MatchSet(pattern, q, text[t], isSet)) {
          p = isSet ? q : p + 1;
          ++t;
          continue;
        }
      } else {
        if (pc == '\\' && p + 1 < pattern.size()) pc = pattern[++p];
        if (pc == text[t]) {
          ++p;
          ++t;
          continue;
        }
      }
    }
    if (starP == std::string::npos) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool ExcludedBy(const std::string& given, const std::string& relativePath) {
  // "./x" is x at the top, as the shell writes a path below the current folder; a trailing "/"
  // (a folder written as one) adds nothing.
  std::string pattern = given;
  bool whole = false;
  while (pattern.compare(0, 2, "./") == 0) {
    pattern.erase(0, 2);
    whole = true;
  }
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  if (whole || pattern.find('/') != std::string::npos) return GlobMatch(pattern, relativePath);
  size_t start = 0;
  for (;;) {
    size_t end = relativePath.find('/', start);
    if (GlobMatch(pattern, relativePath.substr(start, end - start))) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

}  // namespace tools
