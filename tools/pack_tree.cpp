// The walk of pack.
#include "tools/pack_tree.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <system_error>

#include "tools/case_fold.h"
#include "tools/glob.h"
#include "tools/listing.h"
#include "tools/messages.h"
#include "tools/path_probe.h"
#include "tools/safe_names.h"
#include "tools/system_path.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();  // signed 32-bit fields

// One path that cannot be packed: the walk notes it and goes on, so that one run names them all.
class ERefusedPath : public ECommandError {
 public:
  using ECommandError::ECommandError;
};

[[noreturn]] void Fail(const std::string& shown, const std::string& reason) {
  throw ERefusedPath("cannot pack " + Quoted(shown) + ": " + reason);
}

// The relative path's components joined by separator, without "." and empty ones: with "/" for
// the exclude patterns, with "\\" for the entry name.
std::string Joined(const fs::path& relative, char separator) {
  std::string s;
  for (const fs::path& part : relative) {
    std::string p = SystemFromPath(part);
    if (p.empty() || p == ".") continue;
    if (!s.empty()) s += separator;
    s += p;
  }
  return s;
}

// The year of a file's last-write time in local time, or 0 when it cannot be told.
int LocalYear(const fs::path& file) {
  std::error_code ec;
  fs::file_time_type t = fs::last_write_time(file, ec);
  if (ec) return 0;
  // The file clock's epoch is the library's own: the distance from now carries over.
  const auto sys = std::chrono::system_clock::now() +
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       t - fs::file_time_type::clock::now());
  const std::time_t when = std::chrono::system_clock::to_time_t(sys);
  const std::tm* local = std::localtime(&when);
  return local ? local->tm_year + 1900 : 0;
}

// A folder as shown in messages: normalised, without a trailing separator ("t/." is "t").
std::string ShownFolder(const fs::path& folder) {
  std::string s = SystemFromPath(folder.lexically_normal());
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo:
      return "it is a FIFO, not a file";
    case fs::file_type::socket:
      return "it is a socket, not a file";
    case fs::file_type::block:
    case fs::file_type::character:
      return "it is a device, not a file";
    default:
      return "it is not a file or folder";
  }
}

}  // namespace

TPackTree::TPackTree(const fs::path& output, std::vector<std::string> excludes,
                     const platform::TNameCodePage& names,
                     std::function<void(const std::string&)> warn)
    : output_(output), excludes_(std::move(excludes)), names_(names), warn_(std::move(warn)) {}

bool TPackTree::Excluded(const fs::path& relative) const {
  const std::string path = Joined(relative, '/');
  for (const std::string& pattern : excludes_)
    if (!path.empty() && ExcludedBy(pattern, path)) return true;
  return false;
}

void TPackTree::Add(const fs::path& file, const fs::path& relative) {
  try {
    AddPath(file, relative);
  } catch (const ERefusedPath& e) {
    refusals_.push_back(e.what());
  }
}

void TPackTree::AddPath(const fs::path& file, const fs::path& relative) {
  if (Excluded(relative)) return;
  const std::string shown = SystemFromPath(file.lexically_normal());
  std::error_code ec;
  fs::file_status link = fs::symlink_status(file, ec);
  if (ec) Fail(shown, ec.message());
  fs::file_status target = fs::status(file, ec);
  if (ec) {
    if (fs::is_symlink(link))
      Fail(shown, ec.value() == ELOOP ? "its symbolic links form a cycle"
                                      : "it is a symbolic link to nothing ('" +
                                            SystemFromPath(fs::read_symlink(file, ec)) + "')");
    Fail(shown, ec.message());
  }
  if (fs::is_directory(target))
    AddFolder(file, relative, shown);
  else if (fs::is_regular_file(target))
    AddFile(file, relative, shown);
  else
    Fail(shown, KindOf(target.type()));
}

void TPackTree::AddFolder(const fs::path& file, const fs::path& relative,
                          const std::string& shown) {
  // A link to a folder that holds it would lead round for ever.
  std::error_code ec;
  for (const fs::path& outer : folders_)
    if (fs::equivalent(file, outer, ec))
      Fail(shown, "a link leads back to the folder " + Quoted(ShownFolder(outer)) +
                      " that holds it, a cycle");
  std::vector<fs::path> children;
  for (fs::directory_iterator it(file, ec), end; !ec && it != end; it.increment(ec))
    children.push_back(it->path().filename());
  if (ec) throw ECommandError("cannot read folder " + Quoted(shown) + ": " + ec.message());
  std::sort(children.begin(), children.end(), [](const fs::path& a, const fs::path& b) {
    return SystemFromPath(a) < SystemFromPath(b);
  });
  folders_.push_back(file);
  for (const fs::path& child : children) Add(file / child, relative / child);
  folders_.pop_back();
  // The format holds files only. (A folder whose files were all excluded is no surprise.)
  if (children.empty() && !Joined(relative, '/').empty())
    warn_("empty folder " + Quoted(shown) + " left out: an archive holds only files");
}

void TPackTree::AddFile(const fs::path& file, const fs::path& relative, const std::string& shown) {
  // The archive being written is not packed into itself.
  std::error_code ec;
  if (fs::exists(output_, ec) && fs::equivalent(file, output_, ec)) return;

  // Each name on the way: a "\\" would split it in two in the archive; one that Windows cannot
  // create is packed (the Linux launcher writes it) with a warning, once per folder.
  std::string way;
  for (const fs::path& part : relative) {
    const std::string component = SystemFromPath(part);
    if (component.empty() || component == ".") continue;
    way += way.empty() ? component : "/" + component;
    // Windows: the 8-bit name would name a look-alike file, or none.
    if (!FitsSystemCodePage(part))
      Fail(shown,
           "its name has a character that the system's code page lacks (shown here as a "
           "look-alike or '?')");
    if (component.find('\\') != std::string::npos)
      Fail(shown, "the name '" + component + "' holds a '\\', the separator of archive names");
    // A name extract and test refuse (a control character) goes into no archive.
    if (std::string reason = InvalidNameReason(component); !reason.empty()) Fail(shown, reason);
    const std::string problem = WindowsNameProblem(component);
    if (!problem.empty() && windowsWarned_.insert(way).second)
      warn_(Quoted(shown) + ": " + problem + " ('" + PrintableName(component) +
            "'); a Windows launcher cannot write it");
  }
  const std::string utf8 = Joined(relative, '\\');
  std::string name;
  if (!names_.ToArchive(utf8, name))
    Fail(shown, "its name cannot be written in code page " + std::to_string(names_.CodePage()));
  if (name.size() >= kWindowsPathLimit)
    Fail(shown, "its name has " + std::to_string(name.size()) +
                    " characters; Windows writes no path of " + std::to_string(kWindowsPathLimit) +
                    " or more");
  if (name.size() + kTypicalFolderLength >= kWindowsPathLimit)
    warn_(Quoted(shown) + ": a name of " + std::to_string(name.size()) +
          " characters; Windows cannot write it below a folder of more than " +
          std::to_string(kWindowsPathLimit - 1 - name.size()) + " characters");

  const std::string folded = FoldCase(utf8);
  auto taken = folded_.find(folded);
  if (taken != folded_.end()) {
    if (taken->second == shown) return;  // named twice on the command line
    Fail(shown, "its name is that of " + Quoted(taken->second) +
                    " on Windows, which ignores case; one file would replace the other");
  }

  const uintmax_t size = fs::file_size(file, ec);
  if (ec) Fail(shown, ec.message());
  if (size > static_cast<uintmax_t>(kMaxSize))
    Fail(shown, "it has " + std::to_string(size) + " bytes; an entry holds at most " +
                    std::to_string(kMaxSize));
  if (total_ + static_cast<int64_t>(size) > kMaxSize)
    throw ECommandError("the files add up to more than " + std::to_string(kMaxSize) +
                        " bytes, the most an archive holds (at " + Quoted(shown) + ")");
  // Unreadable files are found now, before anything is written.
  if (const int error = OpenForReadingError(SystemFromPath(file))) Fail(shown, OsReason(error));
  const int year = LocalYear(file);
  if (year != 0 && (year < 1980 || year > 2107))
    warn_(Quoted(shown) + ": its date (" + std::to_string(year) +
          ") lies outside 1980-2107, the years an archive holds; stored as " +
          (year < 1980 ? "1980-01-01 00:00:00" : "2107-12-31 23:59:58"));

  folded_.emplace(folded, shown);
  total_ += static_cast<int64_t>(size);
  items_.push_back({SystemFromPath(file), name, shown, static_cast<int64_t>(size)});
}

std::vector<PackItem> TPackTree::Items() const {
  std::vector<PackItem> items = items_;
  if (items.empty()) throw ECommandError("nothing to pack: no files");
  auto lastFull =
      std::find_if(items.rbegin(), items.rend(), [](const PackItem& i) { return i.size > 0; });
  if (lastFull == items.rend())
    throw ECommandError(
        "nothing to pack but empty files: an archive whose entries are all empty expands to "
        "nothing");
  // The empty entries after the last non-empty one move in front of it, in their order.
  auto last = lastFull.base() - 1;
  std::rotate(last, last + 1, items.end());
  return items;
}

}  // namespace tools
