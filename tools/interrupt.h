// Ctrl-C and termination requests during test and extract, whose outputs are the component's
// files rather than a TOutputFile: while a TInterruptWatch lives, the terminating signals are held
// off (TSignalHold), and the work polls them between blocks (Check) so that it can remove its
// incomplete output on the way out. A signal that came is taken when the watch ends: the program
// goes on to report the interruption itself, then ends by the signal (EndBySignal).
#pragma once

#include "tools/output_file.h"  // EInterrupted
#include "tools/output_target.h"

namespace tools {

class TInterruptWatch {
 public:
  TInterruptWatch() = default;
  ~TInterruptWatch() { hold_.Discard(); }
  TInterruptWatch(const TInterruptWatch&) = delete;
  TInterruptWatch& operator=(const TInterruptWatch&) = delete;

  // Raises EInterrupted when a signal came since the watch began.
  void Check() const {
    if (const int signal = hold_.Pending()) throw EInterrupted(signal);
  }

 private:
  TSignalHold hold_;
};

}  // namespace tools
