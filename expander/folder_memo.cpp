// The folder memo of an extraction run.
#include "expander/folder_memo.h"

#include "platform/fs.h"

namespace expander {

namespace {

// The folder part of a path without its trailing separator.
std::string FolderOf(const std::string& path) {
  std::string folder = platform::ExtractFilePath(path);
  if (!folder.empty() && platform::IsPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

// The last component of a folder (a path without a trailing separator).
std::string LastComponent(const std::string& folder) {
  size_t i = folder.size();
  while (i > 0 && !platform::IsPathDelimiter(folder[i - 1])) --i;
  return folder.substr(i);
}

// True for a component that names its folder or file in one way only, up to case: no "." or
// "..", no trailing dot or space (Windows drops them), no "~" (a short name may name a long one),
// no "/" (on Windows another separator), no wildcard, no ":" (a drive or a stream).
bool IsPlainComponent(const std::string& c) {
  if (c.empty() || c == "." || c == "..") return false;
  if (c.back() == '.' || c.back() == ' ') return false;
  for (char ch : c)
    if (ch == '~' || ch == '/' || ch == '*' || ch == '?' || ch == ':') return false;
  return true;
}

// True when every component after an optional drive is plain.
bool IsPlainPath(const std::string& path) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') start = 2;
  size_t i = start;
  while (i < path.size()) {
    size_t j = i;
    while (j < path.size() && !platform::IsPathSeparator(path[j])) ++j;
    // A leading separator (a rooted path) or a doubled one gives an empty component.
    if (j > i && !IsPlainComponent(path.substr(i, j - i))) return false;
    if (j == i && i != start) return false;
    i = j + 1;
  }
  return true;
}

// A key under which every spelling of a plain path that a file system may take for the same path
// falls together: letters in one case, every byte above 127 alike, every delimiter a "\".
std::string LooseKey(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 'a' + 'A');
    if (u >= 0x80) c = static_cast<char>(0x80);
    if (platform::IsPathDelimiter(c)) c = '\\';
  }
  return key;
}

// True when key ends with tail on a component boundary.
bool EndsWithComponents(const std::string& key, const std::string& tail) {
  if (key.size() < tail.size() || key.compare(key.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  return key.size() == tail.size() || key[key.size() - tail.size() - 1] == '\\';
}

}  // namespace

void TFolderMemo::NoteCreatedFolder(const std::string& folder) {
  TFolderFacts& facts = folders_[folder];
  if (!IsPlainPath(folder) || facts.Tracked) return;
  // Parents are created first: a parent made by this run lends its created part.
  const auto parent = folders_.find(FolderOf(folder));
  const std::string last = LooseKey(LastComponent(folder));
  facts.CreatedPart = parent == folders_.end() || parent->second.CreatedPart.empty()
                          ? last
                          : parent->second.CreatedPart + '\\' + last;
  facts.Tracked = true;
  trackedByLast_[last + '\0' + folder] = TFolderFacts();
}

bool TFolderMemo::NoFileCanExistAt(const std::string& path) const {
  if (trackedByLast_.empty() || !IsPlainPath(path)) return false;
  const std::string folder = FolderOf(path);
  const auto it = folders_.find(folder);
  if (it == folders_.end() || !it->second.Tracked) return false;
  const std::string name = path.substr(platform::ExtractFilePath(path).size());
  return files_.count(folder + '\0' + LooseKey(name)) == 0;
}

void TFolderMemo::NoteFileCreation(const std::string& path) {
  if (trackedByLast_.empty()) return;
  const std::string folder = FolderOf(path);
  if (!IsPlainPath(path) || folder.empty()) {
    for (auto& entry : folders_) entry.second.Tracked = false;
    trackedByLast_.clear();
    files_.clear();
    return;
  }
  // Every folder that this spelling might name, whatever it says above the part this run
  // created (a relative or rooted spelling, a link to a folder that was there before): the ones
  // whose created part ends this folder's spelling, loosely.
  const std::string key = LooseKey(folder);
  const std::string name = LooseKey(path.substr(platform::ExtractFilePath(path).size()));
  const std::string prefix = LooseKey(LastComponent(folder)) + '\0';
  for (auto it = trackedByLast_.lower_bound(prefix);
       it != trackedByLast_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const std::string tracked = it->first.substr(prefix.size());
    if (EndsWithComponents(key, folders_[tracked].CreatedPart))
      files_[tracked + '\0' + name] = TFolderFacts();
  }
}

}  // namespace expander
