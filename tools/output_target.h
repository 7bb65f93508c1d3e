// The platform parts of writing an output file whole or not at all (output_file.h): where the
// bytes go first, how they take the target's place, and holding off the signals that would end
// the program half way (POSIX: SIGINT, SIGTERM, SIGHUP, SIGQUIT) until the temporary file is gone.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace tools {

struct OutputPlan {
  std::string target;  // the file to replace: the path, or on POSIX the file a link there names
  std::string temp;    // a new empty file beside target; empty: write target directly (a device
                       // or a pipe, such as /dev/null, which cannot be replaced)
  uint32_t mode = 0;   // POSIX permission bits for the result: the target's, or a new file's
};

// Checks the target and makes the temporary file beside it. Exception naming path when it cannot
// be written: a folder, a read-only file, a folder that does not exist or takes no new file.
OutputPlan PlanOutput(const std::string& path);

// Gives the written temporary file its permission bits and puts its bytes on the disk, so that
// the rename cannot leave an empty target after a crash. Exception on failure.
void SealOutput(platform::TFileStream& file, const OutputPlan& plan);

// Moves the sealed temporary file over the target in one step. Exception on failure.
void ReplaceOutput(const OutputPlan& plan);

// Makes a write past the file-size limit (POSIX: `ulimit -f`, whose signal SIGXFSZ would end the
// program with the temporary file or a partial entry left behind) fail with its error (EFBIG),
// which is then reported and cleaned up like any failed write. Once, at the start; nothing on
// Windows.
void LetOversizedWritesFail();

// Holds off the signals that end the program while it lives (POSIX: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT; on Windows Ctrl-C, Ctrl-Break and closing the console); Pending() tells which one came.
// When it ends, a signal that came is delivered with its usual effect (the program ends), so the
// owner removes its temporary file first, unless Discard took it. A signal ignored by the caller
// stays ignored. No process-wide state: the system keeps what came. Ends the program as the signal
// that interrupted it would have, once its work is cleaned up and its message written, so that a
// shell sees the signal (status 130 for SIGINT) and stops a loop or script. POSIX: the signal's
// default action; Windows: the exit of Ctrl-C. Nothing for 0.
void EndBySignal(int signal);

class TSignalHold {
 public:
  TSignalHold();
  ~TSignalHold();
  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;

  // The signal that came (POSIX: its number; Windows: 1), 0 when none.
  int Pending() const;
  // Takes the signals that came, so that the program goes on when the hold ends.
  void Discard();

 private:
  bool held_ = false;
  uint64_t saved_[16] =
      {};  // the signal mask before (POSIX); on Windows saved_[0]: held inside another
  uint64_t set_[16] = {};  // the signals held (POSIX); on Windows set_[0] is the event's handle
};

}  // namespace tools
