// extract's rules for each entry and the end of a failed extraction.
#include "tools/extract_rules.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "expander/folders.h"
#include "expander/quarnel.h"
#include "platform/fs.h"
#include "tools/case_fold.h"
#include "tools/console.h"
#include "tools/folder_links.h"
#include "tools/listing.h"
#include "tools/messages.h"
#include "tools/output_file.h"
#include "tools/safe_names.h"
#include "tools/system_path.h"

namespace tools {

std::string ShownName(const platform::TNameCodePage& names, const std::string& raw) {
  std::string converted;
  if (names.ToSystem(raw, converted)) return PrintableName(converted);
  std::string shown = raw;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return PrintableName(shown);
}

std::string ComponentPathFor(const std::string& target, const std::string& name) {
  if (!name.empty() && name[0] == '\\') return name;
  return target + name;
}

namespace {

// The file name of a path, case-folded.
std::string FileNameKey(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return FoldCase(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

TArchiveFile::TArchiveFile(const std::string& path) {
  if (path == "-") return;
  path_ = path;
  nameKey_ = FileNameKey(path);
  std::error_code ec;
  const uintmax_t links = std::filesystem::hard_link_count(PathFromSystem(path), ec);
  linked_ = !ec && links > 1;
}

bool TArchiveFile::IsAt(const std::string& path) const {
  if (path_.empty() || (!linked_ && FileNameKey(path) != nameKey_)) return false;
  std::error_code ec;
  return std::filesystem::equivalent(PathFromSystem(path_), PathFromSystem(path), ec);
}

std::string NameRefusal(const platform::TNameCodePage& names, const std::string& name,
                        bool allowUnsafe, std::string* converted) {
  std::string system;
  if (!names.ToSystem(name, system))
    return "refusing entry '" + ShownName(names, name) + "': its name has a byte that code page " +
           std::to_string(names.CodePage()) + " does not define";
  const auto refusing = [&] { return "refusing entry '" + PrintableName(system) + "': "; };
  if (std::string reason = InvalidNameReason(name); !reason.empty()) return refusing() + reason;
  if (std::string reason = allowUnsafe ? "" : UnsafeNameReason(name); !reason.empty())
    return refusing() + reason + " (--unsafe-paths allows it)";
  if (converted) *converted = std::move(system);
  return {};
}

TEntryTarget CheckEntryTarget(const TExtractSetup& setup, const std::string& componentPath) {
  TEntryTarget t;
  const std::string& target = setup.target;
  t.below = componentPath.compare(0, target.size(), target) == 0;
  t.name = t.below ? componentPath.substr(target.size()) : componentPath;
  std::string converted;
  t.refusal = NameRefusal(setup.names, t.name, setup.options.unsafePaths, &converted);
  if (!t.refusal.empty()) return t;
  if (!setup.options.unsafePaths) {
    std::string folder = LinkLeadingOut(target, DisplayPath(converted));
    if (!folder.empty()) {
      t.refusal = "refusing entry '" + PrintableName(converted) + "': its folder " +
                  Quoted(setup.shownPrefix + folder) +
                  " is a link that leads outside the target folder (--unsafe-paths allows it)";
      return t;
    }
  }
  t.path = t.below ? target + converted : converted;
  if (setup.archiveFile.IsAt(t.path)) {
    t.refusal = "refusing entry '" + PrintableName(converted) +
                "': it would overwrite the archive being read";
    t.path.clear();
    return t;
  }
  t.shown = t.below ? setup.shownPrefix + converted : converted;
  t.label = PrintableName(converted);
  return t;
}

void ReportWalkEnd(CommandContext& context, const std::string& archive, const TWalkEnd& end,
                   const expander::ArchiveHeader& header, const platform::TNameCodePage& names) {
  if (end.truncated && !end.cutName.empty())
    ReportFailure(context, Quoted(archive) + ": truncated archive: the data of entry '" +
                               ShownName(names, end.cutName) + "' is cut short");
  else if (end.truncated)
    ReportFailure(context, Quoted(archive) + ": truncated archive: its entries end after " +
                               std::to_string(end.expanded) + " of the " +
                               std::to_string(header.TotalSize) + " bytes it holds");
  if (end.uncounted)
    ReportFailure(context, Quoted(archive) + ": data after the entries its total size counts" +
                               (end.uncountedName.empty()
                                    ? std::string()
                                    : ": entry '" + ShownName(names, end.uncountedName) +
                                          "' is never expanded"));
}

void PrintWritten(const TExtractSetup& setup, TProgressBar& bar,
                  const std::vector<std::string>& written) {
  bar.Finish();
  for (const std::string& p : written) setup.context.out << PrintableName(DisplayPath(p)) << '\n';
  setup.context.out.flush();
}

namespace {

// True when two entry names, with "\\" or "/" between their parts, name the same entry.
bool SameEntryName(std::string a, std::string b) {
  for (std::string* s : {&a, &b})
    for (char& c : *s)
      if (c == '\\') c = '/';
  return a == b;
}

}  // namespace

std::string CannotKeepMessage(const std::string& shown) {
  return "cannot replace " + Quoted(shown) +
         ": the file there can be kept neither beside it nor in the temporary folder until the "
         "entry is written whole (is there room? TMPDIR names the temporary folder); it was left "
         "as it is";
}

std::vector<std::string> MissingFolders(const std::string& path) {
  std::vector<std::string> missing;
  std::string folder = platform::ExtractFilePath(path);
  for (;;) {
    while (folder.size() > 1 && platform::IsPathSeparator(folder.back())) folder.pop_back();
    if (folder.empty() || platform::EndsFolderRecursion(folder) || expander::FolderExists(folder))
      return missing;
    missing.push_back(folder);
    const std::string parent = platform::ExtractFilePath(folder);
    if (parent.size() >= folder.size()) return missing;
    folder = parent;
  }
}

void RemoveEmptyFolders(const std::vector<std::string>& folders, const std::string& target) {
  // The target ends in a separator: a folder below it is longer, the target itself shorter.
  for (const std::string& folder : folders)
    if (folder.size() > target.size()) platform::RemoveEmptyFolder(folder);
}

void EndFailedExtract(const std::exception& e, const TExtractSetup& setup, TProgressBar& bar,
                      const std::vector<std::string>& written, platform::ByteStream& source,
                      const std::string& current, const std::string& pending,
                      const std::string& pendingShown, bool removable,
                      const std::vector<std::string>& made) {
  // The files written before the failure stay on disk; say which they are. The file of the
  // entry being expanded is incomplete and goes: the failures below arise only once it has
  // been created (the others come before its creation, when an older file may stand there).
  PrintWritten(setup, bar, written);
  if (removable && !pending.empty() &&
      (dynamic_cast<const EInterrupted*>(&e) || dynamic_cast<const expander::EBadChecksum*>(&e) ||
       dynamic_cast<const platform::EReadError*>(&e) ||
       dynamic_cast<const platform::EWriteError*>(&e) ||
       dynamic_cast<const platform::EOutOfMemory*>(&e) ||
       dynamic_cast<const std::bad_alloc*>(&e))) {
    const int err = errno;
    platform::SetFileAttributesOf(pending, 0);  // a read-only entry could not be deleted
    platform::DeleteFileAt(pending);
    errno = err;
  }
  {
    const int err = errno;
    RemoveEmptyFolders(made, setup.target);
    errno = err;
  }
  // An interrupt goes on as it is: the program ends by its signal once it has said so.
  if (dynamic_cast<const EInterrupted*>(&e)) throw;
  // Compressed data cut short by the end of the archive fails its checksum: say what it is.
  if (!pending.empty() && dynamic_cast<const expander::EBadChecksum*>(&e)) {
    expander::TEntryReader reader(source);
    if (!reader.ReadArchiveHeader()) {
      TWalkEnd end =
          WalkEntries(reader, source, [](const expander::EntryHeader&, const std::string&) {});
      if (end.truncated && SameEntryName(end.cutName, current)) {
        ReportWalkEnd(setup.context, setup.archive, end, reader.Header(), setup.names);
        return;
      }
    }
  }
  // The file the failure concerns (a folder that could not be made, a file in the way), shown
  // below the folder as it was given; else the entry's file, else the target folder.
  const std::string& target = setup.target;
  std::string what = !pending.empty()             ? pendingShown
                     : !setup.shownPrefix.empty() ? setup.shownPrefix
                                                  : std::string(".");
  if (auto* pe = dynamic_cast<const platform::Exception*>(&e); pe && !pe->Path().empty()) {
    const std::string& p = pe->Path();
    what =
        p.compare(0, target.size(), target) == 0 ? setup.shownPrefix + p.substr(target.size()) : p;
  }
  RethrowInEnglish(setup.archive, what);
}

}  // namespace tools
