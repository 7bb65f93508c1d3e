// Throughput of the LZH and RLE codecs and of zlib on the same corpus buffers, in bytes per
// second of uncompressed data, with a one-line summary of the compression ratios before the runs
// and one of the corpus throughputs and their ratios after them (on standard error, so that
// --benchmark_format=json keeps standard output pure JSON).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/frame.h"
#include "codecs/lzh_best.h"
#include "codecs/lzh_parallel.h"
#include "platform/stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct CorpusFile {
  std::string name;
  Bytes data;
  Bytes lzh, rle, zlib6;  // compressed once, for the decoders
  Bytes lzhBest;          // the least-cost parse, for the ratio line
};

// A read-only stream over a buffer that the benchmark owns: no copy per iteration.
class ViewStream : public platform::ByteStream {
 public:
  explicit ViewStream(const Bytes& b) : data_(b) {}
  int32_t Read(void* buffer, int32_t count) override {
    size_t n = std::min<size_t>(count, data_.size() - pos_);
    std::copy_n(data_.data() + pos_, n, static_cast<uint8_t*>(buffer));
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    int64_t base = origin == platform::SeekOrigin::soBeginning ? 0
                   : origin == platform::SeekOrigin::soCurrent ? static_cast<int64_t>(pos_)
                                                               : static_cast<int64_t>(data_.size());
    pos_ = static_cast<size_t>(base + offset);
    return static_cast<int64_t>(pos_);
  }

 private:
  const Bytes& data_;
  size_t pos_ = 0;
};

// A sink that keeps its buffer between iterations.
class SinkStream : public platform::ByteStream {
 public:
  Bytes data;
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    auto p = static_cast<const uint8_t*>(buffer);
    data.insert(data.end(), p, p + count);
    return count;
  }
  int64_t Seek(int64_t, platform::SeekOrigin) override { return static_cast<int64_t>(data.size()); }
};

Bytes Run(const Bytes& in, uint8_t method, codecs::TCProcessMode mode, int32_t destSize) {
  ViewStream source(in);
  SinkStream dest;
  uint32_t sum = 0;
  codecs::RunCodec(nullptr, dest, source, static_cast<int32_t>(in.size()), destSize, method, sum,
                   mode);
  return std::move(dest.data);
}

Bytes RunBest(const Bytes& in) {
  ViewStream source(in);
  SinkStream dest;
  uint32_t sum = 0;
  codecs::RunCompressor(nullptr, dest, source, static_cast<int32_t>(in.size()),
                        codecs::CompressLzhBest, sum);
  return std::move(dest.data);
}

Bytes Deflate(const Bytes& in, int level) {
  uLongf size = compressBound(in.size());
  Bytes out(size);
  if (compress2(out.data(), &size, in.data(), in.size(), level) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(size);
  return out;
}

std::vector<CorpusFile>& Corpus() {
  static std::vector<CorpusFile> files = [] {
    const char* env = std::getenv("QUARNEL_CORPUS");
    std::filesystem::path dir = env ? env : QUARNEL_DEFAULT_CORPUS;
    std::vector<CorpusFile> result;
    for (const char* name : {"text", "source", "binary", "image"}) {
      std::ifstream in(dir / name, std::ios::binary);
      if (!in) continue;
      CorpusFile f{name, Bytes(std::istreambuf_iterator<char>(in), {}), {}, {}, {}, {}};
      f.lzh = Run(f.data, codecs::mtLZH, codecs::pmCompress, 0);
      f.rle = Run(f.data, codecs::mtRLE, codecs::pmCompress, 0);
      f.zlib6 = Deflate(f.data, 6);
      f.lzhBest = RunBest(f.data);
      result.push_back(std::move(f));
    }
    if (result.empty()) {
      std::fprintf(stderr, "no corpus in %s: run bench/make_corpus.sh first\n", dir.c_str());
      std::exit(1);
    }
    return result;
  }();
  return files;
}

void Report(benchmark::State& state, const CorpusFile& f) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(f.data.size()));
  state.SetLabel(f.name);
}

void BM_LzhDecode(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Run(f.lzh, codecs::mtLZH, codecs::pmExpand, static_cast<int32_t>(f.data.size())));
  Report(state, f);
}
void BM_LzhEncode(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Run(f.data, codecs::mtLZH, codecs::pmCompress, 0));
  Report(state, f);
}
// The same stream with the match search on range(1) threads (wall time: the threads' work).
void BM_LzhEncodeThreads(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  for (auto _ : state) {
    platform::TMemoryStream source(f.data), dest;
    uint32_t sum = 0;
    codecs::RunLzhCompressor(nullptr, dest, source, static_cast<int32_t>(f.data.size()),
                             static_cast<int>(state.range(1)), sum);
    benchmark::DoNotOptimize(dest.Bytes().data());
  }
  Report(state, f);
}
void BM_LzhBestEncode(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(RunBest(f.data));
  Report(state, f);
}
void BM_RleDecode(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Run(f.rle, codecs::mtRLE, codecs::pmExpand, 0));
  Report(state, f);
}
void BM_RleEncode(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Run(f.data, codecs::mtRLE, codecs::pmCompress, 0));
  Report(state, f);
}
void BM_ZlibInflate(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  Bytes out(f.data.size());
  for (auto _ : state) {
    uLongf size = out.size();
    if (uncompress(out.data(), &size, f.zlib6.data(), f.zlib6.size()) != Z_OK)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, f);
}
void BM_ZlibDeflate6(benchmark::State& state) {
  const CorpusFile& f = Corpus()[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Deflate(f.data, 6));
  Report(state, f);
}

void CorpusArgs(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < Corpus().size(); ++i) b->Arg(static_cast<int>(i));
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LzhDecode)->Apply(CorpusArgs);
BENCHMARK(BM_LzhEncode)->Apply(CorpusArgs);
BENCHMARK(BM_LzhEncodeThreads)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (size_t i = 0; i < Corpus().size(); ++i)
        for (int threads : {2, 4}) b->Args({static_cast<int>(i), threads});
      b->Unit(benchmark::kMillisecond);
    })
    ->UseRealTime();
BENCHMARK(BM_LzhBestEncode)->Apply(CorpusArgs);
BENCHMARK(BM_RleDecode)->Apply(CorpusArgs);
BENCHMARK(BM_RleEncode)->Apply(CorpusArgs);
BENCHMARK(BM_ZlibInflate)->Apply(CorpusArgs);
BENCHMARK(BM_ZlibDeflate6)->Apply(CorpusArgs);

// One line with the compression ratios (compressed / original) over the whole corpus.
void PrintRatioSummary() {
  size_t raw = 0, lzh = 0, best = 0, rle = 0, z6 = 0;
  for (const auto& f : Corpus()) {
    raw += f.data.size();
    lzh += f.lzh.size();
    best += f.lzhBest.size();
    rle += f.rle.size();
    z6 += f.zlib6.size();
  }
  std::fprintf(stderr,
               "ratio: corpus %zu bytes, lzh %.4f, lzh --best %.4f (%.2f%% smaller), rle %.4f, "
               "zlib-6 %.4f\n",
               raw, double(lzh) / raw, double(best) / raw, 100.0 * (1.0 - double(best) / lzh),
               double(rle) / raw, double(z6) / raw);
}

// Passes every report on to the display reporter and keeps, per benchmark and file, the CPU time
// of one iteration: the least over the repetitions, or their median when only the aggregates are
// reported. At the end one line gives the corpus throughputs (the bytes of the files that ran
// over their times summed) and the LZH codecs' against zlib's.
class SummaryReporter : public benchmark::BenchmarkReporter {
 public:
  explicit SummaryReporter(benchmark::BenchmarkReporter* inner) : inner_(inner) {}

  bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations <= 0) continue;
      const double seconds = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      const std::string key = r.run_name.str();
      if (r.run_type == Run::RT_Iteration) {
        auto [it, fresh] = least_.try_emplace(key, seconds);
        if (!fresh && seconds < it->second) it->second = seconds;
      } else if (r.aggregate_name == "median") {
        median_[key] = seconds;
      }
      function_[key] = r.run_name.function_name;
      file_[key] = std::strtoul(r.run_name.args.c_str(), nullptr, 10);  // the CorpusArgs index
    }
    inner_->ReportRuns(runs);
  }
  void Finalize() override {
    inner_->Finalize();
    std::map<std::string, double> seconds;  // by function: summed over the files that ran
    std::map<std::string, double> bytes;    // by function: the sizes of those files
    for (const auto& [key, function] : function_) {
      auto it = least_.find(key);
      seconds[function] += it != least_.end() ? it->second : median_[key];
      const size_t file = file_[key];
      if (file < Corpus().size())
        bytes[function] += static_cast<double>(Corpus()[file].data.size());
    }
    auto mbps = [&](const char* name) {
      auto it = seconds.find(name);
      return it == seconds.end() || it->second <= 0 ? 0.0 : bytes[name] / it->second / 1e6;
    };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const double decode = mbps("BM_LzhDecode"), inflate = mbps("BM_ZlibInflate");
    const double encode = mbps("BM_LzhEncode"), deflate = mbps("BM_ZlibDeflate6");
    std::fprintf(stderr,
                 "speed: corpus MB/s of CPU time: lzh decode %.1f, inflate %.1f (%.3fx); lzh "
                 "encode %.1f, deflate-6 %.1f (%.3fx); lzh --best %.1f; rle decode %.1f, rle "
                 "encode %.1f\n",
                 decode, inflate, ratio(decode, inflate), encode, deflate, ratio(encode, deflate),
                 mbps("BM_LzhBestEncode"), mbps("BM_RleDecode"), mbps("BM_RleEncode"));
  }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
  std::map<std::string, double> least_;          // by run name: least seconds per iteration
  std::map<std::string, double> median_;         // by run name: the median aggregate
  std::map<std::string, std::string> function_;  // by run name: its benchmark function
  std::map<std::string, size_t> file_;           // by run name: its corpus file
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PrintRatioSummary();
  SummaryReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
