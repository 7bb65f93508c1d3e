// An output file (archive, launcher, codec output) that appears whole or not at all: the bytes go
// to a temporary file beside the target, which takes the target's place only when Commit is
// called. Until then an existing file of that name stays as it was; a failure, and on POSIX an
// interrupt (SIGINT, SIGTERM, SIGHUP, SIGQUIT), removes the temporary file and leaves nothing
// behind. A device such as /dev/null is written directly.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "tools/output_target.h"

namespace tools {

// The program was interrupted: by a signal (its number; 1 for Ctrl-C on Windows), or, with 0, a
// worker told to stop because the work ends.
class EInterrupted : public platform::Exception {
 public:
  explicit EInterrupted(int signal = 0) : Exception("interrupted"), signal_(signal) {}
  int Signal() const noexcept { return signal_; }

 private:
  int signal_;
};

class TOutputFile {
 public:
  explicit TOutputFile(const std::string& path);
  ~TOutputFile();  // removes the temporary file unless Commit was called
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  platform::TFileStream& Stream() { return *stream_; }
  // The file being written: the temporary one, or the target itself for a device.
  const std::string& WrittenPath() const { return plan_.temp.empty() ? path_ : plan_.temp; }
  // True when the target is written directly (a device or a pipe): it may not be seekable.
  bool Direct() const { return plan_.temp.empty(); }
  // Permission bits for the result instead of the target's (POSIX).
  void SetPermissions(std::filesystem::perms perms);
  // EInterrupted when an interrupt has come since the file was made. Long work calls it often.
  void CheckInterrupt() const;
  // Closes the file and puts it in the target's place.
  void Commit();

 private:
  // First made, last gone: the temporary file is removed before a signal acts. None for a target
  // written directly, which leaves nothing to remove: a signal then ends the program at once,
  // also while a write to a pipe that nobody reads waits.
  std::optional<TSignalHold> hold_;
  std::string path_;
  OutputPlan plan_;
  std::unique_ptr<platform::TFileStream> stream_;
  bool done_ = false;  // committed: the target holds the result
};

}  // namespace tools
