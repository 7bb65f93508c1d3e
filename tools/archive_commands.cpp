// list, test and extract: the commands that read an archive.
//
// list and test walk the archive themselves (archive_walk.h) by the same end rule as
// ExtractArchive and report what that rule would hide: a truncated archive, an entry after
// TotalSize. test expands each entry with ExpandEntryData into a sink that only counts, so it
// verifies exactly what extract would write, and goes on after a damaged entry; with -j N the
// entries found by the walk are expanded on N threads, each reading the archive through a stream
// of its own, and reported in archive order as one thread reports them. extract applies
// quarnel's rules to every entry (extract_rules.h: safe names, names converted from the archive's
// code page, no folder link leading out of the target); with -j 1, or where the entries couple,
// it is ExtractArchive itself with the rules put in front of it through OnCheckFile, otherwise
// the entries are written on N threads and committed in archive order (parallel_extract.h).
// Entry names are shown in UTF-8 (converted from the archive's code page), with the archive's
// "\" separators in list and test and native ones for the paths written.
#include <algorithm>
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
#include "tools/archive_shelf.h"
#include "tools/archive_walk.h"
#include "tools/case_fold.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/entry_check.h"
#include "tools/extract_rules.h"
#include "tools/interrupt.h"
#include "tools/job_count.h"
#include "tools/listing.h"
#include "tools/messages.h"
#include "tools/ordered_pool.h"
#include "tools/parallel_extract.h"
#include "tools/progress.h"
#include "tools/safe_names.h"
#include "tools/set_aside.h"
#include "tools/stdio_stream.h"
#include "tools/system_path.h"

namespace tools {
namespace {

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

// The entries that the NAME operands select, as the archive spells them, for the component's name
// list (whose comparison ignores the case of ASCII letters only): an operand selects every entry
// whose name, converted, is the same but for case (of every letter, as Windows compares names and
// pack's check for duplicates folds them) and "/" for "\". Per operand, its spellings; one that
// selects nothing keeps its own (in the code page where it can), which then matches nothing.
std::vector<std::vector<std::string>> WantedNames(const Options& options,
                                                  const platform::TNameCodePage& names,
                                                  platform::ByteStream& source,
                                                  platform::TStringList& wanted) {
  const auto key = [](std::string name) {
    for (char& c : name)
      if (c == '\\') c = '/';
    return FoldCase(name);
  };
  std::vector<std::string> keys;
  for (const std::string& n : options.names) keys.push_back(key(n));
  std::vector<std::vector<std::string>> spellings(options.names.size());
  if (!options.names.empty()) {
    expander::TEntryReader reader(source);
    if (!reader.ReadArchiveHeader())
      WalkEntries(reader, source, [&](const expander::EntryHeader&, const std::string& name) {
        std::string converted;
        if (!names.ToSystem(name, converted)) return;
        const std::string k = key(converted);
        for (size_t i = 0; i < keys.size(); ++i)
          if (keys[i] == k) spellings[i].push_back(name);
      });
    source.Seek(0, platform::SeekOrigin::soBeginning);
  }
  for (size_t i = 0; i < options.names.size(); ++i) {
    if (spellings[i].empty()) {
      std::string archiveName;
      if (!names.ToArchive(options.names[i], archiveName)) archiveName = options.names[i];
      for (char& c : archiveName)
        if (c == '/') c = '\\';
      spellings[i].push_back(archiveName);
    }
    for (const std::string& spelling : spellings[i]) wanted.Add(spelling);
  }
  return spellings;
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

// extract on one thread: ExtractArchive itself, with quarnel's rules put in front of it through
// OnCheckFile. False when a failure was reported as a truncated archive and the command is over;
// other failures are raised in English.
bool ExtractOnOneThread(const TExtractSetup& setup, platform::ByteStream& source,
                        expander::TQuarnel& q, const TInterruptWatch& interrupt, TProgressBar& bar,
                        platform::TStringList& wanted, TExtractDone& done) {
  q.MakeDirectories = true;
  q.ExceptionOnFileError = true;
  ShowProgress(q, interrupt, bar);
  q.SetTargetPath(setup.target);

  // The component calls OnCheckFile for each entry before anything of it is written. An entry
  // whose handler returned is written completely unless an exception ends the call, so the path
  // of the previous entry counts as written once the next one is checked.
  std::string pending, pendingShown;
  std::string current;  // the entry last checked, as named in the archive
  // The folders that the component will make for the pending entry, and the last folder known
  // to exist (the entries of one folder follow each other: it is asked about once).
  std::vector<std::string> pendingFolders;
  std::string knownFolder;
  // The file the pending entry replaces, kept until the entry is whole; when the extraction
  // fails it goes back once EndFailedExtract has removed the incomplete file (on the way out).
  TSetAside replaced;
  q.OnCheckFile = [&](std::string& path, codecs::TCProcessMode) {
    if (!pending.empty()) done.written.push_back(pendingShown);
    replaced.Drop();
    pending.clear();
    pendingFolders.clear();
    interrupt.Check();
    TEntryTarget t = CheckEntryTarget(setup, path);
    done.seen.Add(t.name);
    current = t.name;
    if (!t.refusal.empty() || !replaced.Take(t.path)) {
      ReportFailure(setup.context, !t.refusal.empty() ? t.refusal : CannotKeepMessage(t.shown));
      path.clear();
      return;
    }
    path = t.path;
    pending = t.path;
    pendingShown = t.shown;
    const std::string folder = platform::ExtractFilePath(t.path);
    if (folder != knownFolder) {
      pendingFolders = MissingFolders(t.path);
      if (pendingFolders.empty()) knownFolder = folder;
    }
    bar.SetLabel(t.label);
  };
  try {
    q.ExtractArchive(source, setup.options.names.empty() ? nullptr : &wanted);
  } catch (const std::exception& e) {
    EndFailedExtract(e, setup, bar, done.written, source, current, pending, pendingShown,
                     !replaced.InPlace(), pendingFolders);
    return false;
  }
  if (!pending.empty()) done.written.push_back(pendingShown);
  replaced.Drop();
  return true;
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
        item.refusal = NameRefusal(names, name, options.unsafePaths);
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
  // On several threads, one bar over the whole run, fed by every thread as its entries expand.
  int64_t total = 0;
  for (const TestItem& item : items)
    if (item.refusal.empty()) total += item.entry.ExpandedSize;
  TSharedProgress progress(total);
  if (threads > 1) {
    shelf.emplace(options);
    pool.emplace(
        threads, items.size(),
        [&](size_t i, const StopCheck& stopped) {
          std::unique_ptr<platform::ByteStream> own = shelf->Take();
          own->Seek(items[i].dataStart, platform::SeekOrigin::soBeginning);
          expander::TQuarnel worker;
          worker.Key = options.key;
          worker.YieldPerBlock = false;  // the pool's threads are shared out by the system
          const int64_t size = items[i].entry.ExpandedSize;
          int64_t counted = 0;
          worker.OnShowProgress = [&](int32_t& percent) {
            if (stopped()) throw EInterrupted();
            progress.Count(size, percent, counted);
          };
          const bool whole =
              CheckEntryData(worker, *own, items[i].entry, items[i].shown, methodId, archive);
          shelf->Put(std::move(own));
          progress.Count(size, 100, counted);
          return whole;
        },
        [&items](size_t i) { return items[i].entry.ExpandedSize <= kHelpableEntrySize; });
  }
  const std::function<void()> poll = [&] {
    interrupt.Check();
    if (!show) return;
    int32_t percent = progress.Percent();
    show(percent);
  };
  // Entries handed out beyond the one reported next: a result is a flag, so a wide window costs
  // nothing and keeps every thread busy while the taking one expands an entry itself.
  const size_t ahead = 256 * static_cast<size_t>(threads);
  size_t released = 0;

  int32_t verified = 0, unsummed = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TestItem& item = items[i];
    interrupt.Check();
    if (pool) {
      for (; released < items.size() && released < i + ahead; ++released)
        if (items[released].refusal.empty()) pool->Release(released);
    }
    if (!item.refusal.empty()) {
      ReportFailure(context, item.refusal);
      continue;
    }
    bar.SetLabel(item.shown);
    bool whole = false;
    try {
      if (pool) {
        whole = pool->Take(i, poll);
      } else {
        source->Seek(item.dataStart, platform::SeekOrigin::soBeginning);
        whole = CheckEntryData(q, *source, item.entry, item.shown, methodId, archive);
      }
    } catch (const EInterrupted&) {
      throw;
    } catch (const std::exception& e) {
      bar.Finish();
      if (!item.cutShort) ReportFailure(context, EnglishMessage(e, archive, item.shown));
      continue;
    }
    bar.Finish();          // the lines below go to a terminal the bar may be on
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
  // The paths written are shown below the folder as it was given.
  std::string shownPrefix = options.directory;
  if (!shownPrefix.empty() && !platform::IsPathSeparator(shownPrefix.back())) shownPrefix += '/';
  const TExtractSetup setup{options,
                            context,
                            names,
                            archive,
                            AbsoluteFolder(options.directory),
                            shownPrefix,
                            TArchiveFile(options.archive)};
  platform::TStringList wanted;  // the component replaces it by the paths written
  const std::vector<std::vector<std::string>> wantedNames =
      WantedNames(options, names, *source, wanted);
  const platform::TStringList* wantedList = options.names.empty() ? nullptr : &wanted;

  TExtractDone done;
  TThreadedExtract threaded = TThreadedExtract::kDeclined;
  // An archive held in memory (read from a pipe) is extracted on one thread.
  const int threads = JobCount(options.jobs);
  if (threads > 1 && !dynamic_cast<platform::TMemoryStream*>(source.get()))
    threaded = ExtractOnThreads(setup, *source, wantedList, threads, interrupt, bar, done);
  if (threaded == TThreadedExtract::kEnded) return;
  expander::TQuarnel q;
  q.Key = options.key;
  if (threaded == TThreadedExtract::kDeclined &&
      !ExtractOnOneThread(setup, *source, q, interrupt, bar, wanted, done))
    return;
  PrintWritten(setup, bar, done.written);

  for (size_t i = 0; i < options.names.size(); ++i)
    if (std::none_of(wantedNames[i].begin(), wantedNames[i].end(),
                     [&](const std::string& name) { return done.seen.IndexOf(name) >= 0; }))
      ReportFailure(context, "'" + PrintableName(options.names[i]) + "': not found in the archive");
  // The component ends quietly where the entries end; say so when they end too early.
  expander::TEntryReader reader(*source);
  expander::ArchiveHeader header = CheckedHeader(&q, reader, archive);
  TWalkEnd end =
      WalkEntries(reader, *source, [](const expander::EntryHeader&, const std::string&) {});
  ReportWalkEnd(context, archive, end, header, names);
}

}  // namespace tools
