// Ctrl-C and termination requests during extract, whose outputs are the component's files rather
// than a TOutputFile: while a TInterruptWatch lives, SIGINT and SIGTERM only set a flag, which the
// work polls between blocks (Check) so that it can remove its incomplete output on the way out. The
// flag is the one piece of process-wide state in quarnel: a signal handler can reach nothing else.
#pragma once

#include "tools/output_file.h"  // EInterrupted

namespace tools {

class TInterruptWatch {
 public:
  TInterruptWatch();   // installs the handlers
  ~TInterruptWatch();  // puts the previous handlers back
  TInterruptWatch(const TInterruptWatch&) = delete;
  TInterruptWatch& operator=(const TInterruptWatch&) = delete;

  // Raises EInterrupted when a signal came since the watch began.
  void Check() const;

 private:
  void (*previousInt_)(int);
  void (*previousTerm_)(int);
};

}  // namespace tools
