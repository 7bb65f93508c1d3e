// The least-cost LZH encoder through the codec frame: round trips through ExpandLzh, what every
// copy may read, the bounds of its tuning, its size against CompressLzh, piecewise input and a
// stop by the progress handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codecs/codec_streams.h"
#include "codecs/frame.h"
#include "codecs/lzh.h"
#include "codecs/lzh_best.h"
#include "codecs/lzh_model.h"
#include "codecs/lzh_tables.h"
#include "lzh_stream_items.h"

namespace {

using codectest::Bytes;
using codectest::RecordingSink;
using codectest::RecordingSource;
using codectest::RunOnce;
using codectest::RunResult;
using codectest::SumOf;

// CompressLzhBestWith with fixed knobs, as a body for RunCompressor.
template <int BlockLen, int ChainDepth>
void CompressTuned(codecs::CodecState& state) {
  codecs::TLzhBestTuning tuning;
  tuning.BlockLen = BlockLen;
  tuning.ChainDepth = ChainDepth;
  codecs::CompressLzhBestWith(state, tuning);
}

// One RunCompressor over bytes in memory, served at most maxPerRead bytes per read.
RunResult Pack(const Bytes& data, codecs::TCompressBody body = codecs::CompressLzhBest,
               size_t maxPerRead = SIZE_MAX, const codecs::TShowProgressEvent& progress = {}) {
  RecordingSource source(data, maxPerRead);
  RecordingSink sink;
  RunResult result;
  result.Checksum = 0xDEADBEEF;
  codecs::RunCompressor(progress, sink, source, static_cast<int32_t>(data.size()), body,
                        result.Checksum);
  result.Output = std::move(sink.Data);
  return result;
}

RunResult PackDefault(const Bytes& data) {
  return RunOnce(codecs::mtLZH, codecs::pmCompress, data);
}

Bytes Expand(const Bytes& stream, size_t size) {
  return RunOnce(codecs::mtLZH, codecs::pmExpand, stream, static_cast<int32_t>(size)).Output;
}

// Every copy reads only bytes the stream has produced or the spaces at window positions
// 0..4035 (with p bytes produced, at most 4036 + p back), and ends within the input.
void ExpectCopiesInBounds(const Bytes& stream, size_t size) {
  size_t produced = 0;
  for (const lzhtest::StreamItem& item : lzhtest::ReadStreamItems(stream, size)) {
    if (item.Length > 1) {
      ASSERT_LE(static_cast<size_t>(item.Distance), codecs::LzhWindowStart + produced)
          << "copy of " << item.Length << " at input position " << produced
          << " reads a window position that was never written";
      ASSERT_LE(produced + item.Length, size) << "copy of " << item.Length << " at input position "
                                              << produced << " runs past the end of the input";
    }
    produced += item.Length;
  }
}

// Compresses with CompressLzhBest and checks the stream against the input and the default
// encoder's run; reports only the first differing byte, not megabytes of data.
void ExpectBestRoundTrip(const Bytes& data) {
  const RunResult best = Pack(data);
  EXPECT_EQ(best.Checksum, SumOf(data));
  EXPECT_EQ(best.Checksum, PackDefault(data).Checksum);
  const Bytes back = Expand(best.Output, data.size());
  ASSERT_EQ(back.size(), data.size());
  const auto diff = std::mismatch(data.begin(), data.end(), back.begin());
  EXPECT_TRUE(diff.first == data.end()) << "first difference at " << (diff.first - data.begin());
  ExpectCopiesInBounds(best.Output, data.size());
}

Bytes Text(size_t size, uint32_t seed) {
  const char* words[] = {"cost ",   "of ",    "the ",   "parse ", "block ",
                         "window ", "match ", "list\n", "seam ",  "price "};
  std::mt19937 rng(seed);
  Bytes text;
  while (text.size() < size) {
    const char* w = words[rng() % 10];
    text.insert(text.end(), w, w + std::char_traits<char>::length(w));
  }
  text.resize(size);
  return text;
}

Bytes Random(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes data(size);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  return data;
}

// Words, runs (spaces among them) and noise in pieces of varying length.
Bytes Mixed(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes data;
  while (data.size() < size) {
    switch (rng() % 4) {
      case 0:
        data.insert(data.end(), 1 + rng() % 300, rng() % 2 ? 0x20 : static_cast<uint8_t>(rng()));
        break;
      case 1: {
        const Bytes noise = Random(rng() % 200, rng());
        data.insert(data.end(), noise.begin(), noise.end());
        break;
      }
      default: {
        const Bytes words = Text(rng() % 2000, rng());
        data.insert(data.end(), words.begin(), words.end());
      }
    }
  }
  data.resize(size);
  return data;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LzhBestRoundTrip, EmptyInputGivesAnEmptyStream) {
  const RunResult best = Pack({});
  EXPECT_TRUE(best.Output.empty());
  EXPECT_EQ(best.Checksum, 0u);
  EXPECT_TRUE(Expand(best.Output, 0).empty());
}

TEST(LzhBestRoundTrip, ConstructedData) {
  struct Case {
    const char* name;
    Bytes data;
  };
  const Bytes mixed = Mixed(400000, 1);
  const Case cases[] = {
      {"one byte", {0x41}},
      {"one space", {0x20}},
      {"two bytes", {0x41, 0x42}},
      {"three spaces (a copy from the initial fill)", {0x20, 0x20, 0x20}},
      {"three bytes repeating the first", {0x61, 0x62, 0x61}},
      {"59 bytes of text", Text(59, 2)},
      {"60 bytes of text", Text(60, 2)},
      {"61 bytes of text", Text(61, 2)},
      {"61 times 41 (a copy overlapping itself)", Bytes(61, 0x41)},
      {"sixty spaces", Bytes(60, 0x20)},
      {"a long run of spaces", Bytes(200000, 0x20)},
      {"a long run of AA", Bytes(200000, 0xAA)},
      {"spaces, then text", Concat(Bytes(100, 0x20), Text(5000, 3))},
      {"text, a space run longer than the window, text",
       Concat(Concat(Text(3000, 4), Bytes(5000, 0x20)), Text(3000, 5))},
      {"words", Text(150000, 6)},
      {"random bytes", Random(100000, 7)},
      {"two-letter alphabet",
       [] {
         Bytes d = Random(60000, 8);
         for (auto& b : d) b = 'a' + (b & 1);
         return d;
       }()},
      {"a few hundred KB of mixed data", mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBestRoundTrip(c.data);
  }
}

// The encoder commits 1024 positions per block and parses 256 more; the frame reads 8192 bytes per
// block and the encoder holds 12664 input bytes at first. Inputs that end at, just before and
// just after each of these, and inside a block's tail, with matches running up to the end.
TEST(LzhBestRoundTrip, InputsEndingAroundTheSeams) {
  const Bytes mixed = Mixed(40000, 9);
  for (size_t size : {1023, 1024, 1025,  1100,  1279,  1280,  1281,  2047,  2048,  2049, 8191,
                      8192, 8193, 12663, 12664, 12665, 16383, 16384, 16385, 24577, 32768}) {
    SCOPED_TRACE(size);
    ExpectBestRoundTrip(Bytes(mixed.begin(), mixed.begin() + size));
    Bytes run(size, 'a');
    run[0] = 'b';  // the run cannot come from the initial spaces
    ExpectBestRoundTrip(run);
    ExpectBestRoundTrip(Bytes(size, 0x20));
  }
}

// Knobs outside their ranges are taken as the nearest bound: the same stream as with the bound.
TEST(LzhBestTuning, OutOfRangeKnobsAreTakenAsTheNearestBound) {
  struct Case {
    const char* name;
    codecs::TCompressBody outside, bound;
  };
  const Case cases[] = {
      {"BlockLen 1 as 64", CompressTuned<1, 1024>, CompressTuned<64, 1024>},
      {"BlockLen -5 as 64", CompressTuned<-5, 1024>, CompressTuned<64, 1024>},
      {"BlockLen 100000 as 8192", CompressTuned<100000, 1024>, CompressTuned<8192, 1024>},
      {"ChainDepth 0 as 1", CompressTuned<1024, 0>, CompressTuned<1024, 1>},
      {"ChainDepth -3 as 1", CompressTuned<1024, -3>, CompressTuned<1024, 1>},
  };
  const Bytes data = Mixed(40000, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult outside = Pack(data, c.outside);
    EXPECT_EQ(outside.Output, Pack(data, c.bound).Output);
    EXPECT_EQ(outside.Checksum, SumOf(data));
    EXPECT_EQ(Expand(outside.Output, data.size()), data);
  }
}

// Every knob within its range writes a stream that the decoder reads back; a shallow search and
// short blocks also stay within what copies may read.
TEST(LzhBestTuning, KnobsWithinTheirRangesRoundTrip) {
  const Bytes data = Concat(Bytes(300, 0x20), Mixed(60000, 11));
  for (codecs::TCompressBody body :
       {CompressTuned<64, 1>, CompressTuned<64, 1024>, CompressTuned<777, 4>,
        CompressTuned<8192, 1>, CompressTuned<8192, 100000>}) {
    const Bytes stream = Pack(data, body).Output;
    EXPECT_EQ(Expand(stream, data.size()), data);
    ExpectCopiesInBounds(stream, data.size());
  }
}

// The parse is chosen by cost over the same reach of the window as CompressLzh's longest-match
// choice, so on compressible data its stream is not larger.
void ExpectNotLargerThanTheDefault(const Bytes& data) {
  EXPECT_LE(Pack(data).Output.size(), PackDefault(data).Output.size());
}

TEST(LzhBestSize, NotLargerThanTheDefaultOnText) {
  struct Case {
    const char* name;
    Bytes data;
  };
  Bytes numbers;
  for (int i = 1; numbers.size() < 100000; ++i) {
    const std::string line = std::to_string(i) + "\n";
    numbers.insert(numbers.end(), line.begin(), line.end());
  }
  const Case cases[] = {
      {"words", Text(100000, 13)},
      {"numbered lines", numbers},
      {"mixed data", Mixed(100000, 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNotLargerThanTheDefault(c.data);
  }
}

// The parse of each block ends exactly at the end of its tail: in a run of one byte its 1280
// positions are 21 copies of 60 and one of 20, and unless the short copy goes last (into the tail
// parsed again) every block of 1024 commits a copy of 20 that CompressLzh does not need. (Runs of
// varying lengths are no such case: the parse prices every item with the code as it stands when
// the block begins, and there the adaptive code favours the longest-match items by up to 1%.)
TEST(LzhBestSize, NotLargerThanTheDefaultOnRunsOfOneByte) {
  for (uint8_t b : {0x20, 0x41, 0x00}) {
    SCOPED_TRACE(static_cast<int>(b));
    ExpectNotLargerThanTheDefault(Bytes(50000, b));
  }
}

// The source may deliver fewer bytes than asked for; the stream does not depend on how the input
// arrives.
TEST(LzhBestFrame, InputInSmallPiecesGivesTheSameStream) {
  const Bytes data = Concat(Bytes(70, 0x20), Mixed(30000, 15));
  const RunResult whole = Pack(data);
  for (size_t maxPerRead : {1, 7, 60, 1000, 4097}) {
    SCOPED_TRACE(maxPerRead);
    // One byte per read is one frame refill per byte: a shorter input does.
    const Bytes input = maxPerRead == 1 ? Bytes(data.begin(), data.begin() + 5000) : data;
    const RunResult pieces = Pack(input, codecs::CompressLzhBest, maxPerRead);
    EXPECT_EQ(pieces.Output, maxPerRead == 1 ? Pack(input).Output : whole.Output);
    EXPECT_EQ(pieces.Checksum, SumOf(input));
  }
}

// A stop by the progress handler ends the input: the stream codes exactly the bytes taken before
// it, and the checksum counts only those.
TEST(LzhBestFrame, StopByTheProgressHandler) {
  const Bytes data = Mixed(30000, 16);
  int reports = 0;
  codecs::TShowProgressEvent stopSecond = [&](int32_t& percentage) {
    if (++reports == 2) percentage = -1;
  };
  const RunResult stopped = Pack(data, codecs::CompressLzhBest, SIZE_MAX, stopSecond);
  const Bytes taken(data.begin(), data.begin() + codecs::CodecBufferSize);
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(stopped.Checksum, SumOf(taken));
  EXPECT_EQ(stopped.Output, Pack(taken).Output);
  EXPECT_EQ(Expand(stopped.Output, taken.size()), taken);
}

}  // namespace
