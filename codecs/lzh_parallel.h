// The LZH encoder with its match search spread over several threads: the same stream as
// CompressLzh (lzh.h), byte for byte, for every input and every thread count.
//
// A match tree only ever holds positions whose string selects its root, so the insertions and
// deletions of different trees do not touch each other. Each finder thread keeps a copy of the
// window, stores every byte and carries out every deletion as the one-thread encoder does, but
// inserts only the positions whose root it owns, and records their matches. The roots are shared
// out per block of positions in runs of the root order, balanced by how many positions of the
// block each root receives; a tree whose root changes hands is moved before the block starts.
// The calling thread is finder 0: besides its part of the search it reads the input, and parses
// and codes the items of one block in order while the finders work on the next; its part is the
// smaller for that, so that all finders end a block together.
//
// Why the copies agree with the one-thread window: every thread stores the same bytes at the
// same steps, including the 0x20 fill before the input and no store past its end, so the strings
// of the last positions (which run into bytes left from 4096 positions earlier) are the same.
#pragma once

#include <cstdint>

#include "codecs/frame.h"

namespace codecs {

// The knobs of the parallel encoder; the defaults are what TryRunLzhCompressor uses.
struct TLzhParallelTuning {
  // Finders, the calling thread included (it starts Threads - 1 threads); 1 or fewer runs
  // CompressLzh on the calling thread. At most LzhMaxFinderThreads are used.
  int Threads = 1;
  // Positions per block, a power of two from 64 to 1 << 20 (others are taken as the nearest one
  // below). Each finder holds the matches of two blocks (3 bytes a position), the calling thread
  // a ring of four blocks of input: 128 Ki positions keep a run of two threads near 2 MiB while
  // the hand-over at each block costs little against the block's work.
  int BlockLen = 1 << 17;
  // A run whose source is shorter is coded by CompressLzh: starting threads and sharing out the
  // roots costs more than it saves on small inputs.
  int32_t MinInput = 1 << 20;
};

constexpr int LzhMaxFinderThreads = 64;

// Codes the whole remaining input of the frame run and writes the stream of CompressLzh.
void CompressLzhParallel(CodecState& state, const TLzhParallelTuning& tuning);

// A compressing LZH run of the frame on `Threads` finders (TryRunCodec with pmCompress
// and mtLZH gives the same stream, checksum and faults); RunLzhCompressor raises the fault in
// builds with exceptions.
[[nodiscard]] Fault TryRunLzhCompressor(const TShowProgressEvent& progress, ByteStream& Dest,
                                        ByteStream& Source, int32_t SourceSize, int Threads,
                                        uint32_t& Checksum);
[[nodiscard]] Fault TryRunLzhCompressorWith(const TShowProgressEvent& progress, ByteStream& Dest,
                                            ByteStream& Source, int32_t SourceSize,
                                            const TLzhParallelTuning& tuning, uint32_t& Checksum);
#if defined(__cpp_exceptions)
void RunLzhCompressor(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                      int32_t SourceSize, int Threads, uint32_t& Checksum);
#endif

}  // namespace codecs
