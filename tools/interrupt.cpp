// The interrupt flag and its handlers.
#include "tools/interrupt.h"

#include <csignal>

namespace tools {
namespace {

volatile std::sig_atomic_t interruptRequested = 0;  // set by the handler, read by Check

extern "C" void RequestInterrupt(int) {
  interruptRequested = 1;
}

}  // namespace

TInterruptWatch::TInterruptWatch() {
  interruptRequested = 0;
  previousInt_ = std::signal(SIGINT, RequestInterrupt);
  previousTerm_ = std::signal(SIGTERM, RequestInterrupt);
}

TInterruptWatch::~TInterruptWatch() {
  std::signal(SIGINT, previousInt_ == SIG_ERR ? SIG_DFL : previousInt_);
  std::signal(SIGTERM, previousTerm_ == SIG_ERR ? SIG_DFL : previousTerm_);
}

void TInterruptWatch::Check() const {
  if (interruptRequested) throw EInterrupted();
}

}  // namespace tools
