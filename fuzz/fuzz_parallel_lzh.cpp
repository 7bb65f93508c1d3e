// Parallel LZH encoder: for any input, thread count and block length, the stream and checksum
// are those of the one-thread encoder.
//
// Input: byte 0 picks the threads (2..9), byte 1 the block length (64 << 0..3), byte 2 how many
// times the rest is repeated (1..16), so that short inputs still reach past the 4096-byte window
// and its stale bytes at the end; the rest is the data.
#include <cstdint>
#include <vector>

#include "codecs/lzh_parallel.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  codecs::TLzhParallelTuning tuning;
  tuning.Threads = 2 + data[0] % 8;
  tuning.BlockLen = 64 << (data[1] % 4);
  tuning.MinInput = 0;
  const int repeats = 1 + data[2] % 16;
  std::vector<uint8_t> input;
  for (int r = 0; r < repeats; ++r) input.insert(input.end(), data + 3, data + size);

  uint32_t want = 0, got = 0;
  const auto serial =
      fuzzutil::Run(input.data(), input.size(), codecs::mtLZH, codecs::pmCompress, 0, &want);
  platform::TMemoryStream source(input), dest;
  const platform::Fault fault = codecs::TryRunLzhCompressorWith(
      nullptr, dest, source, static_cast<int32_t>(input.size()), tuning, got);
  fuzzutil::Check(!fault, "the parallel run succeeds");
  fuzzutil::Check(dest.Bytes() == serial, "the same stream as one thread");
  fuzzutil::Check(got == want, "the same checksum as one thread");
  return 0;
}
