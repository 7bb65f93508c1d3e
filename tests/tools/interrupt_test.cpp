// The interrupt watch of test and extract and the signal hold beneath it: a signal that comes is
// held and reported by Check; the watch takes it when it ends, a bare hold lets it act; a signal
// the caller ignores stays ignored. POSIX signals: on Windows the hold watches console events,
// which raise() does not make.
#include "tools/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

#ifndef _WIN32
namespace tools {
namespace {

int outsideCalls = 0;  // calls of the handler installed around the watch
extern "C" void CountOutside(int) {
  ++outsideCalls;
}

TEST(InterruptWatch, SignalIsReportedAndTakenWhenTheWatchEnds) {
  outsideCalls = 0;
  auto previous = std::signal(SIGINT, CountOutside);
  {
    TInterruptWatch watch;
    EXPECT_NO_THROW(watch.Check());
    std::raise(SIGINT);
    EXPECT_THROW(watch.Check(), EInterrupted);
    EXPECT_EQ(outsideCalls, 0);
  }
  EXPECT_EQ(outsideCalls, 0);  // taken: the program reports the interruption itself
  std::raise(SIGINT);
  EXPECT_EQ(outsideCalls, 1);  // the handler before the watch is in force again
  TInterruptWatch fresh;       // a new watch starts without the old request
  EXPECT_NO_THROW(fresh.Check());
  std::signal(SIGINT, previous);
}

TEST(InterruptWatch, SignalHoldLetsTheSignalActWhenItEnds) {
  outsideCalls = 0;
  auto previous = std::signal(SIGTERM, CountOutside);
  {
    TSignalHold hold;
    std::raise(SIGTERM);
    EXPECT_TRUE(hold.Pending());
    EXPECT_EQ(outsideCalls, 0);
  }
  EXPECT_EQ(outsideCalls, 1);
  std::signal(SIGTERM, previous);
}

TEST(InterruptWatch, IgnoredSignalIsNoInterrupt) {
  auto previous = std::signal(SIGHUP, SIG_IGN);  // as under nohup
  {
    TInterruptWatch watch;
    std::raise(SIGHUP);
    EXPECT_NO_THROW(watch.Check());
  }
  std::signal(SIGHUP, previous);
}

}  // namespace
}  // namespace tools
#endif
