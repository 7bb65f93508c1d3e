// English texts for the component's and the platform's exceptions.
#include "tools/messages.h"

#include <cerrno>
#include <cstring>

#include "expander/quarnel.h"
#include "platform/oserror.h"
#include "tools/console.h"
#include "tools/listing.h"

namespace tools {

std::string Quoted(const std::string& path) {
  return "'" + PrintableName(DisplayPath(path)) + "'";
}

std::string OsReason(int errnoValue) {
  return std::strerror(errnoValue);
}

std::string StdoutWriteFailure() {
  const int err = errno;
  return err == 0 ? "cannot write to standard output"
                  : "cannot write to standard output: " + OsReason(err);
}

std::string ReasonForWindowsCode(int code, int errnoValue) {
  // Met where a folder is to be made: something that is no folder stands in its place.
  if (code == platform::kErrorAlreadyExists) return "a file stands where a folder is needed";
  // The system's own reason when it is the one behind the code (several map to one code: a
  // read-only file system and a folder in a file's place both deny access).
  if (errnoValue != 0 &&
      platform::WindowsErrorFromErrno(errnoValue, code == platform::kErrorPathNotFound) == code)
    return OsReason(errnoValue);
  if (const int mapped = platform::ErrnoFromWindowsError(code)) return OsReason(mapped);
  return "input/output error " + std::to_string(code);
}

std::string EnglishMessage(const std::exception& e, const std::string& archive,
                           const std::string& whatGiven) {
  // Without a name from the caller, the file that the platform's exception names.
  auto* platformError = dynamic_cast<const platform::Exception*>(&e);
  const std::string& what = whatGiven.empty() && platformError ? platformError->Path() : whatGiven;
  // "'a.zolt': " and "'a.zolt': 'docs\x': " prefixes for the archive's own failures.
  const std::string file = what.empty() ? std::string("file") : Quoted(what);
  std::string in = archive.empty() ? std::string() : Quoted(archive) + ": ";
  std::string entry = what.empty() ? in : in + Quoted(what) + ": ";
  if (dynamic_cast<const ECommandError*>(&e)) return e.what();
  if (dynamic_cast<const expander::EInvalidHeader*>(&e)) return in + "not an archive";
  // --module on an executable that carries no archive.
  if (dynamic_cast<const platform::EResNotFound*>(&e))
    return in + "no archive in it (no \"MyArchiv\" resource)";
  if (dynamic_cast<const expander::EInvalidHeaderArchiveType*>(&e))
    return in + "unsupported archive type";
  if (dynamic_cast<const expander::EUnrecognizedCompressionMethod*>(&e))
    return in + "unknown compression method";
  if (dynamic_cast<const expander::EBadChecksum*>(&e)) return entry + "bad checksum";
  if (dynamic_cast<const expander::EInvalidKey*>(&e))
    return entry + "locked entry without its key (--key)";
  if (dynamic_cast<const expander::EInsufficientDiskSpace*>(&e))
    return "not enough disk space for " + file;
  if (dynamic_cast<const platform::EReadError*>(&e)) return entry + "truncated data";
  if (dynamic_cast<const platform::EWriteError*>(&e))
    return "cannot write " + file + ": " + OsReason(errno ? errno : EIO);
  if (dynamic_cast<const platform::EFOpenError*>(&e))
    return "cannot open " + file + ": " + OsReason(errno ? errno : EIO);
  if (dynamic_cast<const platform::EFCreateError*>(&e))
    return "cannot create " + file + ": " + OsReason(errno ? errno : EIO);
  if (auto* io = dynamic_cast<const platform::EInOutError*>(&e))
    return "cannot write " + file + ": " + ReasonForWindowsCode(io->ErrorCode(), errno);
  if (dynamic_cast<const platform::EOutOfMemory*>(&e) || dynamic_cast<const std::bad_alloc*>(&e))
    return "out of memory";
  return e.what();
}

void RethrowInEnglish(const std::string& archive, const std::string& what) {
  // errno is read before anything else can change it: the file errors take their reason there.
  const int err = errno;
  try {
    throw;
  } catch (const std::exception& e) {
    errno = err;
    throw ECommandError(EnglishMessage(e, archive, what));
  }
}

}  // namespace tools
