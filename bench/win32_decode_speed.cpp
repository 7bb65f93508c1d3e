// The LZH decoder of the Windows launcher, timed under Wine: decodes a raw LZH stream held in
// memory through the codec frame into a stream that only counts, 8 times per round (the process
// clock ticks coarsely), and prints the best and the median CPU time of one decode over ROUNDS
// rounds and MB/s of output. Built by win32_decode_speed.sh with
// the launcher's own compiler settings, once all for size and once with the hot files for speed.
//
//   decode_speed.exe STREAM EXPANDED_SIZE [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "codecs/frame.h"
#include "platform/stream.h"

namespace {

// Takes every byte and keeps nothing.
class TCountingStream : public platform::ByteStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override { return count > 0 ? count : 0; }
  int64_t Seek(int64_t, platform::SeekOrigin) override { return 0; }
};

double ProcessSeconds() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: decode_speed STREAM EXPANDED_SIZE [ROUNDS]\n");
    return 2;
  }
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
    bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  const int32_t expanded = std::atoi(argv[2]);
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  std::vector<double> times;
  uint32_t sum = 0;
  for (int r = 0; r < rounds; ++r) {
    constexpr int kDecodesPerRound = 8;
    const double start = ProcessSeconds();
    for (int k = 0; k < kDecodesPerRound; ++k) {
      platform::TMemoryStream source(bytes);
      TCountingStream dest;
      platform::Fault fault =
          codecs::TryRunCodec(codecs::TShowProgressEvent(), dest, source,
                              static_cast<int32_t>(bytes.size()), expanded, codecs::mtLZH, sum,
                              codecs::pmExpand);
      if (fault) return 1;
    }
    times.push_back((ProcessSeconds() - start) / kDecodesPerRound);
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("best %.3f s, median %.3f s, %.1f MB/s (median), checksum %08x\n", times[0], median,
              expanded / median / 1e6, sum);
  return 0;
}
