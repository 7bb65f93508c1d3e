// The ordered pool behind -j: results and exceptions come back in item order whatever order the
// workers finish in, and a pool given up early stops its workers.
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
  TOrderedPool<size_t> pool(3, kCount, [](size_t i, const std::atomic<bool>&) {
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

TEST(OrderedPool, PollRunsWhileWaitingAndMayEndTheWait) {
  std::atomic<bool> release{false};
  TOrderedPool<int> pool(2, 1, [&](size_t, const std::atomic<bool>& stop) {
    while (!release && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  });
  pool.Release(0);
  int polls = 0;
  EXPECT_THROW(pool.Take(0,
                         [&] {
                           if (++polls == 2) throw std::runtime_error("interrupted");
                         }),
               std::runtime_error);
  EXPECT_EQ(polls, 2);
  // The destructor stops the worker still busy with the item: the test ends.
}

TEST(OrderedPool, ItemsNotReleasedAreNeverWorked) {
  std::atomic<int> worked{0};
  {
    TOrderedPool<int> pool(2, 5, [&](size_t, const std::atomic<bool>&) { return ++worked; });
    pool.Release(0);
    pool.Release(1);
    pool.Take(0, nullptr);
    pool.Take(1, nullptr);
  }
  EXPECT_EQ(worked, 2);
}

}  // namespace
}  // namespace tools
