// The progress bar: quiet when disabled, drawn in place over one line, cleared at the end; and
// the shared count behind one bar for entries expanded on several threads.
#include "tools/progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace tools {
namespace {

TEST(ProgressBar, DisabledHasNoHandlerAndWritesNothing) {
  std::ostringstream err;
  TProgressBar bar(err, false, std::chrono::milliseconds(0));
  EXPECT_FALSE(bar.Handler());
  bar.Report(50);
  bar.Finish();
  EXPECT_EQ(err.str(), "");
}

TEST(ProgressBar, DrawsOverOneLineAndClearsIt) {
  std::ostringstream err;
  {
    TProgressBar bar(err, true, std::chrono::milliseconds(0));
    bar.SetLabel("readme.txt");
    codecs::TShowProgressEvent handler = bar.Handler();
    ASSERT_TRUE(handler);
    int32_t p = 50;
    handler(p);
    EXPECT_EQ(p, 50) << "the handler never stops the run";
    std::string line = "\r[" + std::string(15, '#') + std::string(15, ' ') + "]  50% readme.txt";
    EXPECT_EQ(err.str(), line + std::string(79 - line.size() + 1, ' '));
    err.str("");
    bar.Report(50);  // the same percentage again: nothing new to draw
    EXPECT_EQ(err.str(), "");
  }
  // The destructor clears the line it drew.
  EXPECT_EQ(err.str(), "\r" + std::string(79, ' ') + "\r");
}

TEST(ProgressBar, ShortRunsStayQuiet) {
  std::ostringstream err;
  TProgressBar bar(err, true, std::chrono::hours(1));
  for (int32_t p : {10, 60, 100}) bar.Report(p);
  bar.Finish();
  EXPECT_EQ(err.str(), "");
}

TEST(SharedProgress, EntriesOnManyThreadsAddUpAndNeverGoBack) {
  // Four entries of 1000 bytes each, each reported at every percent from its own thread, some
  // reports out of order or past 100: the count ends at the total, and each entry is counted
  // once.
  TSharedProgress progress(4000);
  EXPECT_EQ(progress.Percent(), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&progress] {
      int64_t counted = 0;
      for (int32_t p = 0; p <= 100; ++p) {
        progress.Count(1000, p, counted);
        progress.Count(1000, p / 2, counted);  // an earlier report changes nothing
      }
      progress.Count(1000, 140, counted);
      EXPECT_EQ(counted, 1000);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(progress.Percent(), 100);

  TSharedProgress half(3);
  int64_t counted = 0;
  half.Count(2, 100, counted);
  EXPECT_EQ(half.Percent(), 66);
  EXPECT_EQ(TSharedProgress(0).Percent(), 0);  // nothing to expand
}

}  // namespace
}  // namespace tools
