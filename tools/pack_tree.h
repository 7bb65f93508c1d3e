// The files that pack puts into an archive: the walk over the given paths below the base folder,
// with everything checked before any byte is compressed. Symbolic links are followed (the entry
// holds the content under the link's name); a link cycle, a dangling link, a FIFO, socket or
// device file, an unreadable file, a name the code page cannot hold, two names equal on Windows,
// a name too long for Windows, a "\" in a name and sizes beyond the format's signed 32-bit fields
// are errors that name the path. A clamped date, a long name, a name that Windows cannot create
// and a left-out empty folder are warnings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/name_codepage.h"

namespace tools {

// Windows' limit for a whole path (MAX_PATH, with the terminating NUL): a name this long can
// never be written there.
constexpr size_t kWindowsPathLimit = 260;
// Room left for the folder the launcher writes into ("C:\Users\someone\Downloads\setup\" and
// the like): a longer name gets a warning.
constexpr size_t kTypicalFolderLength = 60;

struct PackItem {
  std::string path;   // the file to read
  std::string name;   // the entry name in the archive's code page, "\" separators
  std::string shown;  // the path as the user sees it
  int64_t size;       // its size when it was walked
};

class TPackTree {
 public:
  // output: the archive being written (left out if it lies in the tree); excludes: shell
  // patterns (glob.h); warn: receives each warning text.
  TPackTree(const std::filesystem::path& output, std::vector<std::string> excludes,
            const platform::TNameCodePage& names, std::function<void(const std::string&)> warn);

  // Walks file (a file or folder), named relative below the base folder. A path that cannot be
  // packed is noted in Refusals() and the walk goes on; ECommandError for a fault that ends it
  // (the files together too large for an archive, a folder that cannot be read).
  void Add(const std::filesystem::path& file, const std::filesystem::path& relative);
  // The messages of the paths that cannot be packed, in walk order ("cannot pack 'x': ...").
  const std::vector<std::string>& Refusals() const { return refusals_; }

  // The entries in walk order (folders depth first, names in byte order), with no empty entry
  // after the last non-empty one: such an entry would never be expanded, since the walk of the
  // format ends when the expanded sizes reach TotalSize. Raises ECommandError when there is no
  // file, or only empty ones.
  std::vector<PackItem> Items() const;
  int64_t TotalSize() const { return total_; }

 private:
  void AddPath(const std::filesystem::path& file, const std::filesystem::path& relative);
  void AddFolder(const std::filesystem::path& file, const std::filesystem::path& relative,
                 const std::string& shown);
  void AddFile(const std::filesystem::path& file, const std::filesystem::path& relative,
               const std::string& shown);
  bool Excluded(const std::filesystem::path& relative) const;

  std::filesystem::path output_;
  std::vector<std::string> excludes_;
  const platform::TNameCodePage& names_;
  std::function<void(const std::string&)> warn_;
  std::vector<std::filesystem::path> folders_;  // the folders being walked, outermost first
  std::vector<PackItem> items_;
  std::map<std::string, std::string> folded_;  // case-folded entry name -> path shown
  std::set<std::string> windowsWarned_;        // paths warned about as names Windows refuses
  int64_t total_ = 0;                          // sizes added up
  std::vector<std::string> refusals_;          // paths that cannot be packed, with the reason
};

}  // namespace tools
