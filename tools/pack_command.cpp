// pack: an archive of files and folders. Each PATH is taken relative to the base folder (-C DIR,
// by default the current folder); folders are walked depth first with their entries in name
// order (pack_tree.h); an entry's name is its path below the base folder with "\" separators in
// the archive's code page, so "-C DIR ." packs the contents of DIR. Dates and attribute bits come
// from the files. Everything is checked before the first byte is compressed, and the archive
// written is walked once more by the format's end rule to prove that every entry is reached. With
// --launcher the archive is built in memory and written into a copy of the launcher stub instead;
// with "-o -" it is built in memory and written to standard output. With -j N the entries are
// coded on N threads and written in archive order: the archive is the same for every N. Without
// -m each entry is coded with LZH, or with RLE where LZH does not make it smaller.
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "expander/archive_format.h"
#include "expander/entry_reader.h"
#include "platform/exceptions.h"
#include "platform/name_codepage.h"
#include "platform/stream.h"
#include "tools/archive_walk.h"
#include "tools/archive_writer/archive_writer.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/exe_format/file_bytes.h"
#include "tools/job_count.h"
#include "tools/launcher_branding.h"
#include "tools/launcher_stub.h"
#include "tools/listing.h"
#include "tools/messages.h"
#include "tools/ordered_pool.h"
#include "tools/output_file.h"
#include "tools/pack_tree.h"
#include "tools/progress.h"
#include "tools/system_path.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// Entries coded on the workers are held in memory until their turn: an entry larger than this
// is coded by the writing thread straight into the archive instead, and the entries in flight
// together hold at most kBudgetPerThread input bytes per worker (one entry may always go). The
// budget in bytes is what bounds the memory; it also lets the workers run ahead past an entry
// that takes long (a large one, or one the writing thread codes itself), so that no core waits
// for it while there is work.
constexpr int64_t kLargeEntry = 2 << 20;
constexpr int64_t kBudgetPerThread = 3 << 20;
// Entries ahead of the one being written, per worker, however small they are: bounds the
// bookkeeping of a tree of tiny files (a few hundred bytes per coded entry held), not the data,
// which the budget bounds. A worker codes about a thousand tiny files while another one codes an
// entry of kLargeEntry bytes; a window of a few entries left the other cores waiting for each
// large entry in turn.
constexpr size_t kAheadPerThread = 1024;

// Reports the entry's failure in quarnel's words (its name and the platform's reason). A failed
// write is the archive's, not the entry's: the caller names the archive.
template <typename Fn>
void InEntry(const PackItem& item, Fn&& fn) {
  try {
    fn();
  } catch (const ECommandError&) {
    throw;
  } catch (const EInterrupted&) {
    throw;
  } catch (const platform::EWriteError&) {
    throw;
  } catch (const platform::EReadError&) {
    // The walk found the file this long; its data ended before that (changed, or cut by a
    // failing read).
    throw ECommandError("cannot pack " + Quoted(item.shown) +
                        ": it ended early while being read (did it change?)");
  } catch (const platform::EFOpenError&) {
#if !defined(_WIN32)
    // The walk found a regular file; a folder, FIFO or device stands there now.
    if (errno == EISDIR || errno == ENODEV)
      throw ECommandError("cannot pack " + Quoted(item.shown) +
                          ": it is no longer a regular file (did it change?)");
#endif
    RethrowInEnglish("", item.shown);
  } catch (const std::exception&) {
    RethrowInEnglish("", item.shown);
  }
}

// One entry coded by a worker: its header, name and data as a writer of its own put them after
// its archive header.
struct CodedEntry {
  platform::TMemoryStream bytes;
  int32_t expandedSize = 0;
  uint8_t method = 0;  // the method the entry was coded with
};

// How many entries were written with each method code (the summary names them when they differ).
using MethodCounts = std::array<size_t, 4>;

// Writes the entries; returns the archive's length and counts the methods used. file, when given,
// is the output file whose interrupt check the work polls. With threads > 1 the entries are coded
// on that many workers and written in order, byte for byte as one thread writes them.
int64_t WriteArchive(platform::ByteStream& out, const std::vector<PackItem>& items,
                     const Options& options, int threads, TProgressBar& bar,
                     const TOutputFile* file, MethodCounts& methods) {
  const std::string methodId = expander::MethodIdFor(options.method);
  ArchiveWriter writer(out, methodId);
  codecs::TShowProgressEvent show = bar.Handler();
  // The bar shows the share of the whole input done, on every path: the entries written, and of
  // the one the writing thread codes, its codec's percentage.
  int64_t total = 0;
  for (const PackItem& item : items) total += item.size;
  int64_t done = 0;     // input bytes of the entries written
  int64_t current = 0;  // input bytes of the entry the writing thread codes
  const auto showDone = [&](int32_t percentOfCurrent) {
    if (!show || total <= 0) return;
    int32_t percent = static_cast<int32_t>((done + current * percentOfCurrent / 100) * 100 / total);
    show(percent);
  };
  writer.Progress = [&](int32_t& percent) {
    if (file) file->CheckInterrupt();
    showDone(percent);
  };
  EntryOptions entryOptions;
  entryOptions.Method = options.method;
  entryOptions.Best = options.best;
  entryOptions.RleWhenNotSmaller = !options.methodGiven && options.method == expander::mtLZH;
  const auto count = [&methods](uint8_t method) {
    if (method < methods.size()) ++methods[method];
  };
  // The entries the writing thread codes itself (all of them on one thread, else those over
  // kLargeEntry) have the match search on every thread; the workers' entries keep to one.
  EntryOptions ownOptions = entryOptions;
  ownOptions.Threads = threads;
  const auto codeHere = [&](const PackItem& item) {
    current = item.size;
    InEntry(item, [&] { count(writer.AddFile(item.path, item.name, ownOptions).MethodCode); });
    current = 0;
  };
  if (threads <= 1 || items.size() <= 1) {
    for (const PackItem& item : items) {
      if (file) file->CheckInterrupt();
      bar.SetLabel(item.shown);
      codeHere(item);
      done += item.size;
    }
    bar.Finish();
    return writer.Finish();
  }

  TOrderedPool<std::unique_ptr<CodedEntry>> pool(
      threads, items.size(), [&](size_t i, const StopCheck& stopped) {
        auto coded = std::make_unique<CodedEntry>();
        ArchiveWriter own(coded->bytes, methodId);
        own.Progress = [&stopped](int32_t&) {
          if (stopped()) throw EInterrupted();
        };
        // Its faults are put in words here: their reason is in this thread's errno.
        InEntry(items[i], [&] {
          const expander::EntryHeader header =
              own.AddFile(items[i].path, items[i].name, entryOptions);
          coded->expandedSize = header.ExpandedSize;
          coded->method = header.MethodCode;
        });
        return coded;
      });
  const int64_t budget = kBudgetPerThread * threads;
  const size_t ahead = kAheadPerThread * static_cast<size_t>(threads);
  int64_t inFlight = 0;  // input bytes of the entries released and not yet written
  size_t released = 0;   // items[0, released) are released or left to the writing thread
  const std::function<void()> poll = [file] {
    if (file) file->CheckInterrupt();
  };
  for (size_t w = 0; w < items.size(); ++w) {
    while (released < items.size() && released - w < ahead) {
      const int64_t size = items[released].size;
      if (size <= kLargeEntry) {
        if (inFlight > 0 && inFlight + size > budget) break;
        inFlight += size;
        pool.Release(released);
      }
      ++released;
    }
    const PackItem& item = items[w];
    if (file) file->CheckInterrupt();
    bar.SetLabel(item.shown);
    if (item.size > kLargeEntry) {
      codeHere(item);
    } else {
      InEntry(item, [&] {
        const std::unique_ptr<CodedEntry> coded = pool.Take(w, poll);
        const std::vector<uint8_t>& bytes = coded->bytes.Bytes();
        writer.AddEntryBytes(bytes.data() + expander::ArchiveHeaderSize,
                             bytes.size() - expander::ArchiveHeaderSize, coded->expandedSize);
        count(coded->method);
      });
      inFlight -= item.size;
    }
    done += item.size;
    showDone(0);
  }
  pool.Stop();
  bar.Finish();
  return writer.Finish();
}

// The archive read back by the format's walk must reach every entry written.
void CheckReadBack(platform::ByteStream& archive, size_t count) {
  // A device written directly (/dev/null) keeps nothing to read back.
  if (archive.Size() < expander::ArchiveHeaderSize) return;
  expander::TEntryReader reader(archive);
  TWalkEnd end;
  if (!reader.ReadArchiveHeader())
    end = WalkEntries(reader, archive, [](const expander::EntryHeader&, const std::string&) {});
  if (end.truncated || end.uncounted || end.entries != static_cast<int32_t>(count))
    throw ECommandError("the archive written does not read back whole (" +
                        std::to_string(end.entries) + " of " + std::to_string(count) +
                        " entries); nothing was kept");
  archive.Seek(0, platform::SeekOrigin::soEnd);
}

// " (12 lzh, 3 rle)" when the entries were written with more than one method, else nothing.
std::string MethodBreakdown(const MethodCounts& methods) {
  static const char* const kNames[] = {"none", "rle", "lzh", "custom"};
  std::string parts;
  int kinds = 0;
  for (size_t m : {size_t{expander::mtLZH}, size_t{expander::mtRLE}, size_t{expander::mtNone}}) {
    if (methods[m] == 0) continue;
    ++kinds;
    parts += (parts.empty() ? " (" : ", ") + std::to_string(methods[m]) + " " + kNames[m];
  }
  return kinds > 1 ? parts + ")" : "";
}

}  // namespace

void PackCommand(const Options& options, CommandContext& context) {
  const auto started = std::chrono::steady_clock::now();
  const fs::path base =
      options.directory.empty() ? fs::path(".") : PathFromSystem(options.directory);
  std::error_code ec;
  if (!fs::is_directory(base, ec))
    throw ECommandError("cannot pack from " + Quoted(SystemFromPath(base)) + ": " +
                        (fs::exists(base, ec) ? "not a folder" : "No such file or directory"));
  const fs::path absoluteBase = fs::absolute(base, ec).lexically_normal();
  const bool toStdout = options.archive == "-";

  // Every PATH must lie below the base folder: its name is its place there.
  std::vector<std::pair<fs::path, fs::path>> roots;  // file, relative path
  for (const std::string& p : options.names) {
    fs::path given = PathFromSystem(p);
    fs::path file = given.is_absolute() ? given : base / given;
    fs::path relative = fs::absolute(file, ec).lexically_normal().lexically_relative(absoluteBase);
    if (relative.empty() || *relative.begin() == "..")
      throw ECommandError("cannot pack " + Quoted(p) + ": it does not lie below the folder " +
                          Quoted(SystemFromPath(base)));
    fs::file_status st = fs::symlink_status(file, ec);
    if (!fs::exists(st)) throw ECommandError("cannot pack " + Quoted(p) + ": " + ec.message());
    // Creating the archive would empty a file that is to be packed.
    if (!toStdout && fs::equivalent(file, PathFromSystem(options.archive), ec))
      throw ECommandError("cannot pack " + Quoted(p) + ": it is the archive being written");
    roots.emplace_back(file, relative);
  }

  // The stub of a launcher is read before anything is written.
  LauncherTarget system = LauncherTarget::kLinux;
  const bool launcher = ParseLauncherTarget(options.launcher, system);
  if (launcher && toStdout)
    throw ECommandError("a launcher is written to a file: '-o -' writes a bare archive only");
  if (toStdout && IsTerminal(context.dataOut))
    throw ECommandError(
        "an archive is not written to a terminal: name an output file or use a pipe");
  std::string stubPath;
  std::vector<uint8_t> stub;
  LauncherBranding branding;
  if (launcher) {
    branding = ReadLauncherBranding(options);
    stubPath = options.stub.empty() ? FindStub(system, context.executable, context.stubFolder)
                                    : options.stub;
    stub = ReadInputFile(stubPath);
    CheckStubFormat(stub, system, stubPath);
  }

  platform::TNameCodePage names(options.codePage);
  TPackTree tree(toStdout ? fs::path() : PathFromSystem(options.archive), options.excludes, names,
                 [&](const std::string& text) { ReportWarning(context, text); });
  for (const auto& [file, relative] : roots) tree.Add(file, relative);
  // Every path that cannot be packed is named, and nothing is written.
  for (const std::string& refusal : tree.Refusals()) ReportFailure(context, refusal);
  if (!tree.Refusals().empty()) return;
  const std::vector<PackItem> items = tree.Items();

  const int threads = JobCount(options.jobs);
  const bool talk = context.progress && !options.quiet;
  TProgressBar bar(context.err, talk);
  int64_t length = 0;
  MethodCounts methods{};
  if (toStdout) {
    // The writer completes each header by seeking back: the archive is built in memory.
    platform::TMemoryStream memory;
    length = WriteArchive(memory, items, options, threads, bar, nullptr, methods);
    CheckReadBack(memory, items.size());
    const std::vector<uint8_t>& bytes = memory.Bytes();
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), context.dataOut) != bytes.size() ||
        std::fflush(context.dataOut) != 0)
      throw ECommandError(StdoutWriteFailure());
  } else {
    // Made after the walk: the walk fails before any output exists, and the temporary file
    // beside the target is never met among the files to pack.
    std::unique_ptr<TOutputFile> out;
    EmbedReport report;
    try {
      out = std::make_unique<TOutputFile>(options.archive);
    } catch (const std::exception&) {
      RethrowInEnglish("", options.archive);
    }
    try {
      if (launcher || out->Direct()) {
        // The archive of a launcher, or one for a pipe (the writer seeks back to each header), is
        // made in memory first.
        platform::TMemoryStream memory;
        length = WriteArchive(memory, items, options, threads, bar, out.get(), methods);
        CheckReadBack(memory, items.size());
        const std::vector<uint8_t>& bytes = memory.Bytes();
        if (launcher)
          report = WriteLauncher(*out, stubPath, stub, bytes, branding);
        else if (!bytes.empty())
          out->Stream().WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
      } else {
        length = WriteArchive(out->Stream(), items, options, threads, bar, out.get(), methods);
        CheckReadBack(out->Stream(), items.size());
      }
    } catch (const platform::EWriteError&) {
      RethrowInEnglish("", options.archive);
    }
    out->Commit();
    ReportEmbedding(report, stubPath, options.archive, context);
  }

  if (talk) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[200];
    std::snprintf(line, sizeof line, "packed %zu %s%s: %lld -> %lld bytes (%s) in %.1f s\n",
                  items.size(), items.size() == 1 ? "entry" : "entries",
                  MethodBreakdown(methods).c_str(), static_cast<long long>(tree.TotalSize()),
                  static_cast<long long>(length), FormatRatio(tree.TotalSize(), length).c_str(),
                  seconds);
    context.err << line;
  }
}

}  // namespace tools
