// The interrupt watch of extract: a signal only sets the flag that Check reports, and the
// handlers in force before the watch come back after it.
#include "tools/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tools {
namespace {

int outsideCalls = 0;  // calls of the handler installed around the watch
extern "C" void CountOutside(int) {
  ++outsideCalls;
}

TEST(InterruptWatch, SignalSetsTheFlagAndHandlersComeBack) {
  auto previous = std::signal(SIGINT, CountOutside);
  {
    TInterruptWatch watch;
    EXPECT_NO_THROW(watch.Check());
    std::raise(SIGINT);
    EXPECT_THROW(watch.Check(), EInterrupted);
    EXPECT_EQ(outsideCalls, 0);
  }
  std::raise(SIGINT);
  EXPECT_EQ(outsideCalls, 1);
  std::signal(SIGINT, previous);
  TInterruptWatch fresh;  // a new watch starts without the old request
  EXPECT_NO_THROW(fresh.Check());
}

}  // namespace
}  // namespace tools
