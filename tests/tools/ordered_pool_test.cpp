// The ordered pool behind -j: results and exceptions come back in item order whatever order the
// threads finish in, the taking thread works while it waits, and a pool given up early stops its
// workers.
#include "tools/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace tools {
namespace {

TEST(OrderedPool, ResultsAndFailuresInItemOrder) {
  // Early items take longest, so later ones finish first; item 3 fails.
  constexpr size_t kCount = 8;
  TOrderedPool<size_t> pool(3, kCount, [](size_t i, const StopCheck&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * (kCount - i)));
    if (i == 3) throw std::runtime_error("item 3");
    return i * 10;
  });
  for (size_t i = 0; i < kCount; ++i) pool.Release(i);
  for (size_t i = 0; i < kCount; ++i) {
    if (i == 3) {
      EXPECT_THROW(pool.Take(i, nullptr), std::runtime_error);
      continue;
    }
    EXPECT_EQ(pool.Take(i, nullptr), i * 10);
  }
}

TEST(OrderedPool, PollRunsWhileWaitingOrWorkingAndMayEndTheTake) {
  // One thread: the taker works the item itself and its poll runs through the work's stop
  // check. Two: a worker has the item and the taker polls while it waits.
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    std::atomic<bool> started{false};
    TOrderedPool<int> pool(threads, 1, [&](size_t, const StopCheck& stopped) {
      started = true;
      while (!stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 1;
    });
    pool.Release(0);
    while (threads > 1 && !started) std::this_thread::yield();
    int polls = 0;
    EXPECT_THROW(pool.Take(0,
                           [&] {
                             if (++polls >= 2) throw std::runtime_error("interrupted");
                           }),
                 std::runtime_error);
    EXPECT_GE(polls, 2);
    // The destructor stops a worker still busy with the item: the test ends.
  }
}

TEST(OrderedPool, TakerWorksOtherItemsWhileItWaits) {
  // Item 0 can end only once item 1 is done, and the only worker holds item 0: the taker must
  // work item 1 itself while it waits for item 0.
  std::atomic<bool> started{false}, oneDone{false};
  std::thread::id oneRanOn;
  TOrderedPool<int> pool(2, 2, [&](size_t i, const StopCheck&) {
    if (i == 1) {
      oneRanOn = std::this_thread::get_id();
      oneDone = true;
      return 1;
    }
    started = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!oneDone && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return oneDone ? 0 : -1;
  });
  pool.Release(0);
  while (!started) std::this_thread::yield();
  pool.Release(1);
  EXPECT_EQ(pool.Take(0, nullptr), 0);
  EXPECT_EQ(pool.Take(1, nullptr), 1);
  EXPECT_EQ(oneRanOn, std::this_thread::get_id());
}

TEST(OrderedPool, TakerLeavesAloneWhatItMayNotHelpWith) {
  // Item 1 is long (not helpable): the taker must not start it while it waits for item 0, which
  // could fail in the meantime and would then be reported only once item 1 is done.
  const std::thread::id taker = std::this_thread::get_id();
  std::atomic<bool> started{false}, zeroDone{false}, oneEarlyOnTaker{false};
  TOrderedPool<int> pool(
      2, 2,
      [&](size_t i, const StopCheck&) {
        if (i == 1 && std::this_thread::get_id() == taker && !zeroDone) oneEarlyOnTaker = true;
        if (i == 0) {
          started = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          zeroDone = true;
        }
        return static_cast<int>(i);
      },
      [](size_t i) { return i != 1; });
  pool.Release(0);
  while (!started) std::this_thread::yield();
  pool.Release(1);
  EXPECT_EQ(pool.Take(0, nullptr), 0);
  EXPECT_EQ(pool.Take(1, nullptr), 1);
  EXPECT_FALSE(oneEarlyOnTaker);
}

TEST(OrderedPool, ItemsNotReleasedAreNeverWorked) {
  std::atomic<int> worked{0};
  {
    TOrderedPool<int> pool(2, 5, [&](size_t, const StopCheck&) { return ++worked; });
    pool.Release(0);
    pool.Release(1);
    pool.Take(0, nullptr);
    pool.Take(1, nullptr);
  }
  EXPECT_EQ(worked, 2);
}

}  // namespace
}  // namespace tools
