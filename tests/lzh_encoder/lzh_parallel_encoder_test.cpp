// The LZH encoder with its match search on several threads: the stream, checksum, stop and
// faults of the one-thread encoder, for every thread count and block length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/frame.h"
#include "codecs/lzh.h"
#include "codecs/lzh_parallel.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::TMemoryStream;

struct Coded {
  Bytes stream;
  uint32_t checksum = 0;
};

Coded OneThread(const Bytes& data, const codecs::TShowProgressEvent& progress = nullptr) {
  TMemoryStream source(data), dest;
  Coded out;
  codecs::RunCodec(progress, dest, source, static_cast<int32_t>(data.size()), 0, codecs::mtLZH,
                   out.checksum, codecs::pmCompress);
  out.stream = dest.Bytes();
  return out;
}

// The parallel path whatever the input's size.
Coded Parallel(const Bytes& data, int threads, int blockLen,
               const codecs::TShowProgressEvent& progress = nullptr) {
  TMemoryStream source(data), dest;
  codecs::TLzhParallelTuning tuning;
  tuning.Threads = threads;
  tuning.BlockLen = blockLen;
  tuning.MinInput = 0;
  Coded out;
  if (platform::Fault fault = codecs::TryRunLzhCompressorWith(
          progress, dest, source, static_cast<int32_t>(data.size()), tuning, out.checksum))
    platform::RaisePlatformFault(fault);
  out.stream = dest.Bytes();
  return out;
}

// Where two streams first differ, rather than megabytes of hex.
void ExpectSameStream(const Coded& want, const Coded& got, const std::string& what) {
  EXPECT_EQ(got.checksum, want.checksum) << what;
  ASSERT_EQ(got.stream.size(), want.stream.size()) << what;
  const auto diff = std::mismatch(want.stream.begin(), want.stream.end(), got.stream.begin());
  EXPECT_TRUE(diff.first == want.stream.end())
      << what << ": first difference at byte " << (diff.first - want.stream.begin());
}

Bytes Random(size_t n, uint32_t seed) {
  Bytes out(n);
  std::mt19937 rng(seed);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Words from a small vocabulary: many trees, deep ones for the common words.
Bytes Text(size_t n, uint32_t seed) {
  static const char* const words[] = {"the ",      "window ", "of ", "match ",   "tree ", "and ",
                                      "position ", "root ",   "a ",  "string\n", "byte ", "setup "};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    const char* w = words[rng() % 12];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
  }
  out.resize(n);
  return out;
}

// A period of p random bytes repeated: every string equals one p positions back, so matches
// run at the longest length and equal strings replace each other's nodes.
Bytes Periodic(size_t n, size_t p, uint32_t seed) {
  const Bytes period = Random(p, seed);
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = period[i % p];
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
  return out;
}

struct Case {
  std::string name;
  Bytes data;
};

// Inputs whose streams depend on what couples positions: the 0x20 fill before the input (runs
// of spaces match into it), the bytes past the end that the last positions' strings run into
// (left from 4096 positions earlier, so lengths around the window matter), equal strings at the
// longest length, and the seams between blocks.
std::vector<Case> Cases(size_t block) {
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {'A'}},
      {"two bytes", {0x20, 0x20}},
      {"59 bytes", Text(59, 1)},
      {"60 bytes", Text(60, 2)},
      {"61 bytes", Text(61, 3)},
      {"zeros", Bytes(3 * block + 7, 0)},
      {"spaces", Bytes(2 * block + 100, 0x20)},
      {"one letter", Bytes(5000, 'q')},
      {"period 60", Periodic(3 * block + 5, 60, 4)},
      {"period 61", Periodic(3 * block + 5, 61, 5)},
      {"period 4096 + tail", Periodic(4096 + 4096 + 30, 4096, 6)},
      {"text", Text(5 * block + 3, 7)},
      {"random", Random(3 * block + 1, 8)},
      {"mix", Concat({Text(block + 11, 9), Random(block / 2, 10), Bytes(block, 0),
                      Periodic(block + 77, 200, 11), Bytes(300, 0x20), Text(999, 12)})},
  };
  for (size_t n : {block - 1, block, block + 1, 2 * block - 1, 2 * block, 2 * block + 1, block + 58,
                   block + 59, block + 60})
    cases.push_back({"text of " + std::to_string(n), Text(n, static_cast<uint32_t>(n))});
  for (size_t n : {4035, 4036, 4037, 4095, 4096, 4097, 4155, 4156, 4157, 8192, 8193})
    cases.push_back({"period 1000 of " + std::to_string(n), Periodic(n, 1000, 13)});
  return cases;
}

// Blocks of 64 positions are searched step by step; from 256 on, in words of 64 steps, and with
// 256 the ring of four blocks runs over its end every fourth block, where a word stores its
// bytes one by one.
TEST(LzhParallelStream, SameStreamAsOneThreadForEveryThreadCount) {
  for (int block : {64, 256, 4096}) {
    for (const Case& c : Cases(static_cast<size_t>(block))) {
      const Coded want = OneThread(c.data);
      for (int threads : {1, 2, 3, 8})
        ExpectSameStream(want, Parallel(c.data, threads, block),
                         c.name + ", block " + std::to_string(block) + ", " +
                             std::to_string(threads) + " threads");
    }
  }
}

// The default tuning: a run above the size at which the threads start, with several blocks.
TEST(LzhParallelStream, DefaultTuningAboveTheThreshold) {
  const Bytes data =
      Concat({Text(700000, 20), Random(300000, 21), Periodic(400000, 3000, 22), Bytes(1000, 0)});
  const Coded want = OneThread(data);
  for (int threads : {2, 3}) {
    TMemoryStream source(data), dest;
    Coded got;
    codecs::RunLzhCompressor(nullptr, dest, source, static_cast<int32_t>(data.size()), threads,
                             got.checksum);
    got.stream = dest.Bytes();
    ExpectSameStream(want, got, std::to_string(threads) + " threads");
  }
}

// A stop by the progress handler ends the input where it ends the one-thread encoder's.
TEST(LzhParallelFrame, StopByTheProgressHandlerCodesTheSameBytes) {
  const Bytes data = Text(5 * codecs::CodecBufferSize + 100, 30);
  for (int stopAt : {1, 2, 4}) {
    int reports = 0;
    codecs::TShowProgressEvent stop = [&](int32_t& percentage) {
      if (++reports == stopAt) percentage = -1;
    };
    const Coded want = OneThread(data, stop);
    reports = 0;
    ExpectSameStream(want, Parallel(data, 2, 64, stop), "stop at report " + std::to_string(stopAt));
    EXPECT_EQ(reports, stopAt);
  }
}

// An exception of the progress handler passes through; the finder threads are stopped and joined
// on the way out.
TEST(LzhParallelFrame, ExceptionOfTheHandlerPassesThrough) {
  const Bytes data = Text(6 * codecs::CodecBufferSize, 31);
  int reports = 0;
  codecs::TShowProgressEvent thrower = [&](int32_t&) {
    if (++reports == 3) throw std::runtime_error("stop");
  };
  EXPECT_THROW(Parallel(data, 3, 4096, thrower), std::runtime_error);
}

// A destination that takes nothing: the write error is the run's result.
TEST(LzhParallelFrame, WriteErrorLeavesTheRun) {
  class Refusing : public platform::ByteStream {
   public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t, platform::SeekOrigin) override { return 0; }
  } dest;
  const Bytes data = Random(200000, 32);
  TMemoryStream source(data);
  codecs::TLzhParallelTuning tuning;
  tuning.Threads = 2;
  tuning.MinInput = 0;
  tuning.BlockLen = 4096;
  uint32_t sum = 0;
  platform::Fault fault = codecs::TryRunLzhCompressorWith(
      nullptr, dest, source, static_cast<int32_t>(data.size()), tuning, sum);
  EXPECT_THROW(platform::RaisePlatformFault(fault), platform::EWriteError);
}

}  // namespace
