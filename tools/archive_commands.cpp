// list, test and extract: the commands that read an archive.
//
// list and test walk the archive themselves (archive_walk.h) by the same end rule as
// ExtractArchive and report what that rule would hide: a truncated archive, an entry after
// TotalSize. test expands each entry with ExpandEntryData into a sink that only counts, so it
// verifies exactly what extract would write, and goes on after a damaged entry; with -j N the
// entries found by the walk are expanded on N threads, each reading the archive through a stream
// of its own, and reported in archive order as one thread reports them. extract is
// ExtractArchive itself, with quarnel's rules put in front of it through OnCheckFile: safe names,
// names converted from the archive's code page, no folder link leading out of the target.
// Entry names are shown in UTF-8 (converted from the archive's code page), with the archive's
// "\" separators in list and test and native ones for the paths written.
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "expander/entry_reader.h"
#include "expander/faults.h"
#include "expander/quarnel.h"
#include "platform/exceptions.h"
#include "platform/fs.h"
#include "platform/name_codepage.h"
#include "platform/strings.h"
#include "tools/archive_input.h"
#include "tools/archive_walk.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/folder_links.h"
#include "tools/interrupt.h"
#include "tools/job_count.h"
#include "tools/listing.h"
#include "tools/messages.h"
#include "tools/ordered_pool.h"
#include "tools/progress.h"
#include "tools/safe_names.h"
#include "tools/stdio_stream.h"
#include "tools/system_path.h"

namespace tools {
namespace {

// An archive name as shown: converted to the system's names; a byte the code page leaves
// undefined is shown as "?".
std::string ShownName(const platform::TNameCodePage& names, const std::string& raw) {
  std::string converted;
  if (names.ToSystem(raw, converted)) return PrintableName(converted);
  std::string shown = raw;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return PrintableName(shown);
}

// Reports what the walk's end rule hid.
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

// Reads and checks the archive header, with the component's failures in quarnel's words.
// list does not need the method identifier (q is null) and lists what it can.
expander::ArchiveHeader CheckedHeader(expander::TQuarnel* q, expander::TEntryReader& reader,
                                      const std::string& archive) {
  try {
    expander::RaiseIfFault(reader.ReadArchiveHeader());
    if (q) q->IdentifyMethod(reader.Header().MethodIdString());
    return reader.Header();
  } catch (const std::exception&) {
    RethrowInEnglish(archive, "");
  }
}

// True when two entry names, with "\\" or "/" between their parts, name the same entry.
bool SameEntryName(std::string a, std::string b) {
  for (std::string* s : {&a, &b})
    for (char& c : *s)
      if (c == '\\') c = '/';
  return a == b;
}

// The component's progress drives the bar, and the work stops there when an interrupt came.
void ShowProgress(expander::TQuarnel& q, const TInterruptWatch& interrupt, TProgressBar& bar) {
  q.OnShowProgress = [&interrupt, show = bar.Handler()](int32_t& percent) {
    interrupt.Check();
    if (show) show(percent);
  };
}

std::string ArchiveShown(const Options& options) {
  return options.archive == "-" ? "standard input" : options.archive;
}

// Entry names in the archive's code page and with its "\" separators, for the name list.
void WantedNames(const Options& options, const platform::TNameCodePage& names,
                 platform::TStringList& wanted) {
  for (const std::string& n : options.names) {
    std::string archiveName;
    if (!names.ToArchive(n, archiveName)) archiveName = n;  // it then matches nothing
    for (char& c : archiveName)
      if (c == '/') c = '\\';
    wanted.Add(archiveName);
  }
}

// The folder as an absolute path ending in a separator, so that the component's folder climb and
// the output paths never depend on the current folder.
std::string AbsoluteFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p =
      std::filesystem::absolute(PathFromSystem(folder.empty() ? std::string(".") : folder), ec);
  std::string s = SystemFromPath(p.lexically_normal());
  // The system's own separator: the component compares the entry paths it makes with it, and on
  // Windows a "/" here became a part of their names ("\\a.txt", refused as rooted).
  if (s.empty() || !platform::IsPathSeparator(s.back()))
    s += static_cast<char>(std::filesystem::path::preferred_separator);
  return s;
}

}  // namespace

void ListCommand(const Options& options, CommandContext& context) {
  const std::string archive = ArchiveShown(options);
  std::unique_ptr<platform::ByteStream> source =
      OpenArchiveInput(options.archive, options.module, context.dataIn);
  platform::TNameCodePage names(options.codePage);
  expander::TEntryReader reader(*source);
  expander::ArchiveHeader header = CheckedHeader(nullptr, reader, archive);
  int64_t packed = 0;
  context.out << FormatListHeader() << '\n';
  TWalkEnd end = WalkEntries(reader, *source,
                             [&](const expander::EntryHeader& entry, const std::string& name) {
                               context.out << FormatListLine(entry, ShownName(names, name)) << '\n';
                               packed += entry.StoredSize;
                             });
  context.out << FormatListTotals(end.entries, end.expanded, packed) << '\n';
  ReportWalkEnd(context, archive, end, header, names);
}

namespace {

// One entry that test expands: its header, its name as shown, where its data starts, and why it
// is refused (empty when it is not).
struct TestItem {
  expander::EntryHeader entry;
  std::string shown;
  int64_t dataStart = 0;
  std::string refusal;
  bool cutShort = false;  // its data runs past the end of the archive
};

// Expands one entry into a sink that only counts. False when its stored data ends early (the
// walk's end reports the archive as truncated); other faults are raised.
bool ExpandForTest(expander::TQuarnel& q, platform::ByteStream& source, const TestItem& item,
                   const std::string& methodId) {
  TCountingSink sink;
  const expander::EntryHeader& e = item.entry;
  try {
    q.ExpandEntryData(sink, source, e.StoredSize, e.ExpandedSize, e.Checksum, e.MethodCode,
                      methodId, e.Locked > 0);
  } catch (const platform::EReadError&) {
    return false;
  }
  return true;
}

// Streams of the archive for the workers, each opened on its own and so read at its own
// position; taken for one entry and put back.
class TArchiveShelf {
 public:
  explicit TArchiveShelf(const Options& options) : options_(options) {}
  std::unique_ptr<platform::ByteStream> Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<platform::ByteStream> s = std::move(free_.back());
        free_.pop_back();
        return s;
      }
    }
    return OpenArchiveInput(options_.archive, options_.module);
  }
  void Put(std::unique_ptr<platform::ByteStream> s) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(s));
  }

 private:
  const Options& options_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<platform::ByteStream>> free_;
};

}  // namespace

void TestCommand(const Options& options, CommandContext& context) {
  const std::string archive = ArchiveShown(options);
  std::unique_ptr<platform::ByteStream> source =
      OpenArchiveInput(options.archive, options.module, context.dataIn);
  platform::TNameCodePage names(options.codePage);
  TInterruptWatch interrupt;
  TProgressBar bar(context.err, context.progress && !options.quiet);
  expander::TQuarnel q;
  q.Key = options.key;
  ShowProgress(q, interrupt, bar);
  codecs::TShowProgressEvent show = bar.Handler();
  expander::TEntryReader reader(*source);
  expander::ArchiveHeader header = CheckedHeader(&q, reader, archive);
  const std::string methodId = header.MethodIdString();

  // The walk first: the entries, their names and where their data lies. An archive held in
  // memory (read from a pipe) is expanded on one thread.
  std::vector<TestItem> items;
  TWalkEnd end = WalkEntries(
      reader, *source, [&](const expander::EntryHeader& entry, const std::string& name) {
        interrupt.Check();
        TestItem item;
        item.entry = entry;
        item.shown = ShownName(names, name);
        item.dataStart = source->Position();
        if (!options.unsafePaths) item.refusal = UnsafeNameReason(name);
        // Data cut short by the end of the archive fails its checksum too; the walk's end
        // reports it once, as a truncated archive.
        const int64_t size = source->Size();
        item.cutShort = size >= 0 && item.dataStart + entry.StoredSize > size;
        items.push_back(std::move(item));
      });
  int threads = JobCount(options.jobs);
  if (dynamic_cast<platform::TMemoryStream*>(source.get()) || items.size() < 2) threads = 1;

  std::optional<TArchiveShelf> shelf;
  std::optional<TOrderedPool<bool>> pool;
  if (threads > 1) {
    shelf.emplace(options);
    pool.emplace(threads, items.size(), [&](size_t i, const std::atomic<bool>& stop) {
      std::unique_ptr<platform::ByteStream> own = shelf->Take();
      own->Seek(items[i].dataStart, platform::SeekOrigin::soBeginning);
      expander::TQuarnel worker;
      worker.Key = options.key;
      worker.OnShowProgress = [&stop](int32_t&) {
        if (stop) throw EInterrupted();
      };
      const bool whole = ExpandForTest(worker, *own, items[i], methodId);
      shelf->Put(std::move(own));
      return whole;
    });
  }
  const std::function<void()> poll = [&interrupt] { interrupt.Check(); };
  const size_t ahead = 4 * static_cast<size_t>(threads);
  size_t released = 0;
  int64_t total = 0, done = 0;
  for (const TestItem& item : items) total += item.entry.ExpandedSize;

  int32_t verified = 0, unsummed = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TestItem& item = items[i];
    interrupt.Check();
    if (pool) {
      for (; released < items.size() && released < i + ahead; ++released)
        if (items[released].refusal.empty()) pool->Release(released);
    }
    if (!item.refusal.empty()) {
      ReportFailure(context, "refusing entry '" + item.shown + "': " + item.refusal +
                                 " (--unsafe-paths allows it)");
      continue;
    }
    bar.SetLabel(item.shown);
    bool whole = false;
    try {
      if (pool) {
        whole = pool->Take(i, poll);
      } else {
        source->Seek(item.dataStart, platform::SeekOrigin::soBeginning);
        whole = ExpandForTest(q, *source, item, methodId);
      }
    } catch (const EInterrupted&) {
      throw;
    } catch (const std::exception& e) {
      bar.Finish();
      if (!item.cutShort) ReportFailure(context, EnglishMessage(e, archive, item.shown));
      continue;
    }
    if (pool && show && total > 0) {
      done += item.entry.ExpandedSize;
      int32_t percent = static_cast<int32_t>(done * 100 / total);
      show(percent);
    }
    if (!pool) bar.Finish();
    if (!whole) continue;  // stored data that ends early: the walk's end reports it
    if (item.entry.MethodCode == expander::mtNone)
      ++unsummed;  // a stored entry's checksum is never verified
    else
      ++verified;
    context.out << "ok " << item.shown << '\n';
  }
  if (pool) pool->Stop();
  bar.Finish();
  context.out << verified << (verified == 1 ? " entry" : " entries") << " verified";
  if (unsummed > 0)
    context.out << ", " << unsummed << " stored " << (unsummed == 1 ? "entry" : "entries")
                << " without a checksum";
  context.out << '\n';
  ReportWalkEnd(context, archive, end, header, names);
}

void ExtractCommand(const Options& options, CommandContext& context) {
  const std::string archive = ArchiveShown(options);
  std::unique_ptr<platform::ByteStream> source =
      OpenArchiveInput(options.archive, options.module, context.dataIn);
  platform::TNameCodePage names(options.codePage);
  TInterruptWatch interrupt;
  TProgressBar bar(context.err, context.progress && !options.quiet);
  expander::TQuarnel q;
  q.MakeDirectories = true;
  q.ExceptionOnFileError = true;
  q.Key = options.key;
  ShowProgress(q, interrupt, bar);
  const std::string target = AbsoluteFolder(options.directory);
  q.SetTargetPath(target);
  // The paths written are shown below the folder as it was given.
  std::string shownPrefix = options.directory;
  if (!shownPrefix.empty() && !platform::IsPathSeparator(shownPrefix.back())) shownPrefix += '/';

  // The component calls OnCheckFile for each entry before anything of it is written. An entry
  // whose handler returned is written completely unless an exception ends the call, so the path
  // of the previous entry counts as written once the next one is checked.
  std::vector<std::string> written;  // as shown
  std::string pending, pendingShown;
  std::string current;         // the entry last checked, as named in the archive
  platform::TStringList seen;  // the entry names the name list let through
  q.OnCheckFile = [&](std::string& path, codecs::TCProcessMode) {
    if (!pending.empty()) written.push_back(pendingShown);
    pending.clear();
    interrupt.Check();
    const bool below = path.compare(0, target.size(), target) == 0;
    const std::string name = below ? path.substr(target.size()) : path;
    seen.Add(name);
    current = name;
    std::string converted;
    if (!names.ToSystem(name, converted)) {
      ReportFailure(context, "refusing entry '" + ShownName(names, name) +
                                 "': its name has a byte that code page " +
                                 std::to_string(options.codePage) + " does not define");
      path.clear();
      return;
    }
    if (!options.unsafePaths) {
      std::string reason = UnsafeNameReason(name);
      if (reason.empty()) {
        std::string folder = LinkLeadingOut(target, DisplayPath(converted));
        if (!folder.empty())
          reason = "its folder " + Quoted(shownPrefix + folder) +
                   " is a link that leads outside the target folder";
      }
      if (!reason.empty()) {
        ReportFailure(context, "refusing entry '" + PrintableName(converted) + "': " + reason +
                                   " (--unsafe-paths allows it)");
        path.clear();
        return;
      }
    }
    path = below ? target + converted : converted;
    pending = path;
    pendingShown = below ? shownPrefix + converted : converted;
    bar.SetLabel(PrintableName(converted));
  };

  platform::TStringList wanted;  // the component replaces it by the paths written
  WantedNames(options, names, wanted);
  const std::vector<std::string> wantedNames = wanted.Items();
  auto printWritten = [&] {
    bar.Finish();
    for (const std::string& p : written) context.out << PrintableName(DisplayPath(p)) << '\n';
    context.out.flush();
  };
  try {
    q.ExtractArchive(*source, options.names.empty() ? nullptr : &wanted);
  } catch (const std::exception& e) {
    // The files written before the failure stay on disk; say which they are. The file of the
    // entry being expanded is incomplete and goes: the failures below arise only once it has
    // been created (the others come before its creation, when an older file may stand there).
    printWritten();
    if (!pending.empty() &&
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
    // Compressed data cut short by the end of the archive fails its checksum: say what it is.
    if (!pending.empty() && dynamic_cast<const expander::EBadChecksum*>(&e)) {
      expander::TEntryReader reader(*source);
      if (!reader.ReadArchiveHeader()) {
        TWalkEnd end =
            WalkEntries(reader, *source, [](const expander::EntryHeader&, const std::string&) {});
        if (end.truncated && SameEntryName(end.cutName, current)) {
          ReportWalkEnd(context, archive, end, reader.Header(), names);
          return;
        }
      }
    }
    // The file the failure concerns (a folder that could not be made, a file in the way), shown
    // below the folder as it was given; else the entry's file, else the target folder.
    std::string what = !pending.empty()       ? pendingShown
                       : !shownPrefix.empty() ? shownPrefix
                                              : std::string(".");
    if (auto* pe = dynamic_cast<const platform::Exception*>(&e); pe && !pe->Path().empty()) {
      const std::string& p = pe->Path();
      what = p.compare(0, target.size(), target) == 0 ? shownPrefix + p.substr(target.size()) : p;
    }
    RethrowInEnglish(archive, what);
  }
  if (!pending.empty()) written.push_back(pendingShown);
  printWritten();

  for (size_t i = 0; i < options.names.size(); ++i)
    if (seen.IndexOf(wantedNames[i]) < 0)
      ReportFailure(context, "'" + PrintableName(options.names[i]) + "': not found in the archive");
  // The component ends quietly where the entries end; say so when they end too early.
  expander::TEntryReader reader(*source);
  expander::ArchiveHeader header = CheckedHeader(&q, reader, archive);
  TWalkEnd end =
      WalkEntries(reader, *source, [](const expander::EntryHeader&, const std::string&) {});
  ReportWalkEnd(context, archive, end, header, names);
}

}  // namespace tools
