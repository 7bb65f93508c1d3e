// extract on several threads: the plan, the checks that leave an archive to one thread, the
// workers and the commit in archive order.
#include "tools/parallel_extract.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "expander/entry_file.h"
#include "expander/entry_reader.h"
#include "expander/faults.h"
#include "expander/folders.h"
#include "expander/quarnel.h"
#include "platform/fs.h"
#include "tools/archive_shelf.h"
#include "tools/case_fold.h"
#include "tools/ordered_pool.h"
#include "tools/output_file.h"
#include "tools/path_probe.h"
#include "tools/set_aside.h"

namespace tools {
namespace {

using expander::Fault;
using expander::FaultKind;

// One entry the name list lets through, with what the rules made of it.
struct TPlannedEntry {
  expander::EntryHeader entry;
  int64_t dataStart = 0;  // where its stored data begins in the archive
  TEntryTarget target;    // the output path, or the refusal
  std::string clashPath;  // the path the entry would take, refused or not; empty if none
};

// The room an entry takes on disk at most beyond its bytes (its last block, its share of the
// folders), for the free-space test of the whole archive.
constexpr int64_t kEntryOverhead = 8192;
constexpr int64_t kArchiveOverhead = 1 << 20;

// How many entries per worker may be handed out beyond the one the main thread commits next.
// Writing ahead costs no memory (the files go to disk), and a wide window keeps the workers busy
// while the main thread waits for the processor; after a failure the later files go anyway.
constexpr size_t kEntriesAhead = 256;

// The parts of a path as a key: "\" and "/" both separate, empty and "." parts are dropped,
// case is folded (a file system may ignore it). False for a path with a ".." part, which
// cannot be told apart from others by its text.
bool PathKey(const std::string& original, std::vector<std::string>& prefixes, std::string& key) {
  prefixes.clear();
  key.clear();
  const std::string path = FoldCase(original);
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    const std::string part = path.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    if (!key.empty()) prefixes.push_back(key);
    key += '/';
    key += part;
  }
  return true;
}

// True when the order of the entries matters for their paths: two name one file, or the file
// of one is a folder on the way of another.
bool PathsClash(const std::vector<TPlannedEntry>& items) {
  std::unordered_set<std::string> files, folders;
  std::vector<std::string> prefixes;
  std::string key;
  for (const TPlannedEntry& item : items) {
    if (item.clashPath.empty()) continue;
    if (!PathKey(item.clashPath, prefixes, key)) return true;
    if (!files.insert(key).second) return true;
    folders.insert(prefixes.begin(), prefixes.end());
  }
  for (const std::string& f : folders)
    if (files.count(f)) return true;
  return false;
}

// True when a folder below the target on the way of an entry is a link, or an entry lies
// outside the target: then different names may lead to one file. Each folder is asked once.
bool LinkOnTheWay(const std::vector<TPlannedEntry>& items, const std::string& target) {
  std::unordered_set<std::string> asked;
  for (const TPlannedEntry& item : items) {
    if (item.target.path.empty()) continue;
    if (!item.target.below) return true;
    const std::string& path = item.target.path;
    for (size_t i = target.size(); i < path.size(); ++i) {
      if (path[i] != '\\' && path[i] != '/') continue;
      std::string folder = path.substr(0, i);
      if (!asked.insert(folder).second) continue;
      if (IsLinkAt(folder)) return true;
    }
  }
  return false;
}

// Folder creation shared by the workers: one at a time, so that two entries making the same
// folders never meet each other's half-made path, and each folder path is asked about once.
// It remembers the folders it made and the first entry (in archive order) below each, so that
// after a failure the folders made only for later entries can go as their files do.
class TFolderMaker {
 public:
  Fault Make(const std::string& path, size_t entry) {
    const std::string folder = Trimmed(path);
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::string f = folder; !f.empty(); f = Parent(f))
      if (auto it = made_.find(f); it != made_.end() && it->second > entry) it->second = entry;
    if (ready_.count(folder)) return Fault();
    // The missing folders, deepest first, up to one that exists (or the top); then made from
    // the top down, as the component makes a folder path.
    std::vector<std::string> missing;
    for (std::string f = folder;
         !f.empty() && !platform::EndsFolderRecursion(f) && !expander::FolderExists(f);
         f = Parent(f))
      missing.push_back(f);
    for (auto f = missing.rbegin(); f != missing.rend(); ++f) {
      if (const int error = platform::CreateOneFolder(*f)) return Fault::InOut(error);
      made_.emplace(*f, entry);
    }
    ready_.insert(folder);
    return Fault();
  }

  // Removes the folders made for entries after `entry` only, deepest first, where they are
  // empty and below target. Call once no worker runs.
  void RemoveAfter(size_t entry, const std::string& target) {
    RemoveEmptyFolders(MadeFrom(entry + 1, std::numeric_limits<size_t>::max()), target);
  }
  // The folders made for `entry` and no earlier one, deepest first. Call once no worker runs.
  std::vector<std::string> MadeFor(size_t entry) { return MadeFrom(entry, entry); }

 private:
  static std::string Trimmed(std::string path) {
    while (path.size() > 1 && platform::IsPathSeparator(path.back())) path.pop_back();
    return path;
  }
  // The folder above, or "" at the top.
  static std::string Parent(const std::string& folder) {
    std::string parent = Trimmed(platform::ExtractFilePath(folder));
    return parent.size() < folder.size() ? parent : std::string();
  }

  // The folders whose first entry lies in [first, last], deepest first.
  std::vector<std::string> MadeFrom(size_t first, size_t last) const {
    std::vector<std::string> found;
    for (const auto& [folder, entry] : made_)
      if (entry >= first && entry <= last) found.push_back(folder);
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return found;
  }

  std::mutex mutex_;
  std::unordered_set<std::string> ready_;         // folder paths known to exist
  std::unordered_map<std::string, size_t> made_;  // folders made: the first entry below
};

// Writes entry `index` as ExtractArchive does after OnCheckFile: the free-space test, the folders,
// the file, its data verified, its date and attributes. Faults are raised with the entry's path.
// created is set once the file exists.
void WriteEntry(const TPlannedEntry& item, size_t index, expander::TQuarnel& q,
                platform::ByteStream& source, TFolderMaker& folders, const std::string& methodId,
                std::atomic<bool>& created) {
  const expander::EntryHeader& e = item.entry;
  const std::string& path = item.target.path;
  platform::Result<int64_t> space = expander::TrySpaceAvailable(path, q.FreeSpaceQuery);
  if (!space.Ok()) expander::RaiseFault(space.TakeFault().WithPath(path));
  if (space.Value() < static_cast<int64_t>(e.ExpandedSize))
    expander::RaiseFault(Fault(FaultKind::kInsufficientDiskSpace, path).WithPath(path));
  if (Fault fault = folders.Make(platform::ExtractFilePath(path), index))
    expander::RaiseFault(std::move(fault).WithPath(path));
  expander::TEntryFile file(path, e.Attributes);
  if (Fault fault = file.Create(false)) expander::RaiseFault(std::move(fault).WithPath(path));
  created = true;
  source.Seek(item.dataStart, platform::SeekOrigin::soBeginning);
  if (Fault fault = q.TryExpandEntryData(file.Stream(), source, e.StoredSize, e.ExpandedSize,
                                         e.Checksum, e.MethodCode, methodId, e.Locked > 0)) {
    if (fault.Kind() == FaultKind::kInvalidKey) {
      file.Discard();
      created = false;
    }
    expander::RaiseFault(std::move(fault).WithPath(path));
  }
  file.Complete(e.FileDate);
}

// Removes a file this run created and does not keep.
void RemoveCreated(const std::string& path) {
  platform::SetFileAttributesOf(path, 0);  // a read-only entry could not be deleted
  platform::DeleteFileAt(path);
}

}  // namespace

TThreadedExtract ExtractOnThreads(const TExtractSetup& setup, platform::ByteStream& source,
                                  const platform::TStringList* wanted, int threads,
                                  const TInterruptWatch& interrupt, TProgressBar& bar,
                                  TExtractDone& done) {
  // The plan: the walk of ExtractArchive, in which the entries written count towards the end
  // rule and the refused ones do not. A header the component refuses is left to it.
  expander::TQuarnel q;
  q.Key = setup.options.key;
  expander::TEntryReader reader(source);
  if (reader.ReadArchiveHeader()) return TThreadedExtract::kDeclined;
  const std::string methodId = reader.Header().MethodIdString();
  if (!q.TryIdentifyMethod(methodId).Ok()) return TThreadedExtract::kDeclined;
  std::vector<TPlannedEntry> items;
  int64_t needed = kArchiveOverhead;
  size_t writable = 0;
  while (reader.Next() == expander::TEntryStep::kEntry) {
    const std::string& name = reader.Name();
    if (wanted && wanted->IndexOf(name) < 0) continue;
    TPlannedEntry item;
    item.entry = reader.Entry();
    item.dataStart = source.Position();
    const std::string componentPath = ComponentPathFor(setup.target, name);
    item.target = CheckEntryTarget(setup, componentPath);
    if (!item.target.path.empty()) {
      item.clashPath = item.target.path;
      reader.CountEntry();
      needed += static_cast<int64_t>(item.entry.ExpandedSize) + kEntryOverhead;
      ++writable;
    } else {
      std::string converted;  // where a refused entry would have gone, for the clash test
      if (setup.names.ToSystem(item.target.name, converted))
        item.clashPath = item.target.below ? setup.target + converted : converted;
    }
    items.push_back(std::move(item));
  }
  if (writable < 2 || PathsClash(items) || LinkOnTheWay(items, setup.target))
    return TThreadedExtract::kDeclined;
  const int64_t free = platform::FreeSpaceFor(setup.target);
  if (free < needed) return TThreadedExtract::kDeclined;

  // The workers. An entry whose path is taken is handed back to the main thread (false).
  TArchiveShelf shelf(setup.options);
  TFolderMaker folders;
  std::unique_ptr<std::atomic<bool>[]> created(new std::atomic<bool>[items.size()]);
  for (size_t i = 0; i < items.size(); ++i) created[i] = false;
  // The reason of a worker's failure: errno, which the English message reads, is the thread's own.
  std::vector<int> reasons(items.size(), 0);
  // One bar over the whole run, fed by every thread as its entries expand.
  int64_t total = 0;
  for (const TPlannedEntry& item : items)
    if (!item.target.path.empty()) total += item.entry.ExpandedSize;
  TSharedProgress progress(total);
  TOrderedPool<bool> pool(
      threads, items.size(),
      [&](size_t i, const StopCheck& stopped) {
        const TPlannedEntry& item = items[i];
        if (!NothingAt(item.target.path)) return false;
        if (stopped()) throw EInterrupted();
        expander::TQuarnel worker;
        worker.Key = setup.options.key;
        worker.YieldPerBlock = false;  // the pool's threads are shared out by the system
        const int64_t size = item.entry.ExpandedSize;
        int64_t counted = 0;
        worker.OnShowProgress = [&](int32_t& percent) {
          if (stopped()) throw EInterrupted();
          progress.Count(size, percent, counted);
        };
        try {
          TShelvedStream own(shelf);
          WriteEntry(item, i, worker, *own, folders, methodId, created[i]);
        } catch (...) {
          reasons[i] = errno;
          throw;
        }
        progress.Count(size, 100, counted);
        return true;
      },
      [&items](size_t i) { return items[i].entry.ExpandedSize <= kHelpableEntrySize; });

  // The commit, in archive order, as one thread reports. The bar is drawn by this thread, while
  // it waits and while it expands entries itself.
  const codecs::TShowProgressEvent show = bar.Handler();
  const std::function<void()> poll = [&] {
    interrupt.Check();
    if (!show) return;
    int32_t percent = progress.Percent();
    show(percent);
  };
  int64_t ownSize = 0, ownCounted = 0;  // the entry handed back, which this thread writes
  q.OnShowProgress = [&](int32_t& percent) {
    progress.Count(ownSize, percent, ownCounted);
    poll();
  };
  const size_t ahead = kEntriesAhead * static_cast<size_t>(threads);
  size_t released = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TPlannedEntry& item = items[i];
    bool onMain = false, fromWorker = false;
    // The file an entry written here replaces; when the entry fails it goes back once
    // EndFailedExtract has removed the incomplete file (on the way out).
    TSetAside replaced;
    try {
      interrupt.Check();
      for (; released < items.size() && released < i + ahead; ++released)
        if (!items[released].target.path.empty()) pool.Release(released);
      done.seen.Add(item.target.name);
      if (!item.target.refusal.empty()) {
        ReportFailure(setup.context, item.target.refusal);
        continue;
      }
      bar.SetLabel(item.target.label);
      fromWorker = true;
      const bool written = pool.Take(i, poll);
      fromWorker = false;
      if (!written) {
        if (!replaced.Take(item.target.path)) {
          ReportFailure(setup.context, CannotKeepMessage(item.target.shown));
          continue;
        }
        onMain = true;
        std::atomic<bool> madeHere{false};
        ownSize = item.entry.ExpandedSize;
        ownCounted = 0;
        WriteEntry(item, i, q, source, folders, methodId, madeHere);
        progress.Count(ownSize, 100, ownCounted);
        replaced.Drop();
      }
      poll();
      done.written.push_back(item.target.shown);
    } catch (const std::exception& e) {
      const int reason = fromWorker ? reasons[i] : errno;
      // The workers stop; the files of the entries after this one go, as one thread would not
      // have written them (nothing stood at their paths).
      pool.Stop();
      for (size_t j = i + 1; j < items.size(); ++j)
        if (created[j]) RemoveCreated(items[j].target.path);
      folders.RemoveAfter(i, setup.target);
      errno = reason;
      EndFailedExtract(e, setup, bar, done.written, source, item.target.name, item.target.path,
                       item.target.shown, (onMain && !replaced.InPlace()) || created[i],
                       folders.MadeFor(i));
      return TThreadedExtract::kEnded;
    }
  }
  pool.Stop();
  return TThreadedExtract::kDone;
}

}  // namespace tools
