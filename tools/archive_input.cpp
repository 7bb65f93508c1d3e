// Opening archives and reading their headers.
#include "tools/archive_input.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "expander/quarnel.h"
#include "tools/exe_format/file_bytes.h"
#include "tools/exe_format/launcher_resource.h"
#include "tools/exe_format/range_stream.h"
#include "tools/messages.h"
#include "tools/system_path.h"

namespace tools {
namespace {

// Reads all of in into memory; the name is the one shown in messages, tooLarge the reason given
// beyond kMaxPipedArchive bytes.
std::unique_ptr<platform::TMemoryStream> ReadWhole(std::FILE* in, const std::string& shown,
                                                   const std::string& tooLarge) {
  auto memory = std::make_unique<platform::TMemoryStream>();
  std::vector<uint8_t>& bytes = memory->Bytes();
  char buffer[65536];
  for (;;) {
    size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0) break;
    if (static_cast<int64_t>(bytes.size() + n) > kMaxPipedArchive)
      throw ECommandError("cannot read " + Quoted(shown) + ": " + tooLarge);
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (std::ferror(in)) throw ECommandError("cannot read " + Quoted(shown) + ": " + OsReason(errno));
  return memory;
}

}  // namespace

std::unique_ptr<platform::ByteStream> OpenInput(const std::string& path, std::FILE* stdinFile,
                                                const std::string& tooLarge) {
  std::unique_ptr<platform::ByteStream> stream;
  std::error_code ec;
  const std::filesystem::path native = PathFromSystem(path);
  if (path == "-") {
    stream = ReadWhole(stdinFile, "standard input", tooLarge);
  } else if (std::filesystem::is_directory(native, ec)) {
    // A folder opens for reading on some systems and then reads as nothing or fails oddly.
    throw ECommandError("cannot open " + Quoted(path) + ": " + OsReason(EISDIR));
  } else if (!std::filesystem::exists(native, ec) || std::filesystem::is_regular_file(native, ec)) {
    try {
      stream = std::make_unique<platform::TFileStream>(path, platform::TFileStream::fmOpenRead);
    } catch (const platform::EFOpenError&) {
      throw ECommandError("cannot open " + Quoted(path) + ": " + OsReason(errno ? errno : EIO));
    }
  } else {
    // A pipe or device: no seeking back and forth, so the whole archive comes first.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) throw ECommandError("cannot open " + Quoted(path) + ": " + OsReason(errno));
    struct Closer {
      std::FILE* f;
      ~Closer() { std::fclose(f); }
    } closer{in};
    stream = ReadWhole(in, path, tooLarge);
  }
  return stream;
}

std::unique_ptr<platform::ByteStream> OpenArchiveInput(const std::string& path, bool module,
                                                       std::FILE* stdinFile) {
  const std::string shown = Quoted(path == "-" ? "standard input" : path);
  std::unique_ptr<platform::ByteStream> stream = OpenInput(
      path, stdinFile, "an archive from a pipe may hold at most 2 GiB; save it to a file");
  if (!module) {
    // A launcher given as the archive: say where its archive is.
    uint8_t start[4] = {};
    const int32_t n = stream->Read(start, sizeof start);
    stream->Seek(0, platform::SeekOrigin::soBeginning);
    if ((n >= 2 && start[0] == 'M' && start[1] == 'Z') ||
        (n == 4 && start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F'))
      throw ECommandError(shown +
                          ": not an archive but a program; --module reads the archive that a "
                          "launcher carries");
    return stream;
  }
  // The archive is read in place: only the launcher's headers and resource directory are read
  // to find it, so a large archive costs no more memory than the archive file itself.
  StreamSource launcher(*stream, CheckedFileSize(*stream, path));
  ArchiveRange range;
  try {
    range = LocateEmbeddedArchive(launcher);
  } catch (const std::exception& e) {
    // In quarnel's words, and naming the file also where the launcher's own faults do not ("the
    // module is neither ...", "not a usable PE image: ...").
    const std::string named = shown + ": ";
    const std::string message = EnglishMessage(e, path, "");
    throw ECommandError(message.rfind(named, 0) == 0 ? message : named + message);
  }
  return std::make_unique<TRangeStream>(std::move(stream), static_cast<int64_t>(range.offset),
                                        static_cast<int64_t>(range.size));
}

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

}  // namespace tools
