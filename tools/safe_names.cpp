// The safe entry-name rules.
#include "tools/safe_names.h"

#include <string_view>

#include "tools/case_fold.h"
#include "tools/listing.h"

namespace tools {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// A component made only of dots and blanks with at least two dots: "..", and the spellings that
// Windows trims to it ("...", ".. ").
bool ClimbsUp(const std::string& component) {
  int dots = 0;
  for (char c : component) {
    if (c == '.')
      ++dots;
    else if (c != ' ')
      return false;
  }
  return dots >= 2;
}

}  // namespace

std::string UnsafeNameReason(const std::string& name) {
  if (!name.empty() && IsSeparator(name[0])) return "its name is rooted";
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return "its name carries a drive letter";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (ClimbsUp(name.substr(start, end - start))) return "its name holds a \"..\" component";
    start = end + 1;
  }
  return {};
}

std::string WindowsNameProblem(const std::string& component) {
  if (component.empty()) return {};
  for (char c : component) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32) return "Windows allows no control character in a name";
    if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      return std::string("Windows allows no '") + c + "' in a name";
  }
  if (component.back() == '.' || component.back() == ' ')
    return "Windows drops a trailing dot or blank from a name";
  // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension, in any case.
  const std::string stem = FoldCase(component.substr(0, component.find('.')));
  const bool numbered = stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9' &&
                        (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0);
  if (numbered || stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
    return "Windows takes the name " + stem + " for a device";
  return {};
}

std::string InvalidNameReason(const std::string& name) {
  if (name.find('\0') != std::string::npos) return "its name holds a NUL byte";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return "its name holds a control character";
  const size_t last = name.find_last_of("\\/");
  const std::string tail = last == std::string::npos ? name : name.substr(last + 1);
  if (tail.empty() || tail == ".") return "its name names a folder, not a file";
  // A "." or empty folder part ("a\.\b", "a\\b"): the folder made for it would be one that is
  // there already, and its creation fails. A separator in front (a rooted name) is the unsafe
  // rules' matter.
  for (size_t start = 0; last != std::string::npos && start <= last;) {
    const size_t end = name.find_first_of("\\/", start);
    const std::string part = name.substr(start, end - start);
    if ((part.empty() && start > 0) || part == ".")
      return "its name holds an empty or \".\" folder part";
    start = end + 1;
  }
#ifdef _WIN32
  // Here the names go to Windows itself: one it cannot create would come out as another file
  // ("a." and "a " are both "a"), as a device, or as a hidden stream of a file. A drive letter
  // is the unsafe rules' matter.
  size_t start = name.size() >= 2 && name[1] == ':' ? 2 : 0;
  while (start < name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (std::string problem = WindowsNameProblem(name.substr(start, end - start)); !problem.empty())
      return problem;
    start = end + 1;
  }
#endif
  return {};
}

EUnsafeEntryName::EUnsafeEntryName(const std::string& name, const std::string& reason)
    : Exception("refusing entry '" + PrintableName(name) + "': " + reason +
                " (--unsafe-paths allows it)") {}

void CheckEntryName(const std::string& name) {
  std::string reason = UnsafeNameReason(name);
  if (!reason.empty()) throw EUnsafeEntryName(name, reason);
}

std::string EntryNameOfPath(const std::string& outputPath, const std::string& targetPath) {
  if (!targetPath.empty() && outputPath.compare(0, targetPath.size(), targetPath) == 0)
    return outputPath.substr(targetPath.size());
  return outputPath;
}

}  // namespace tools
