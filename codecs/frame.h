// The codec frame: one codec run over one piece of data.
//
// RunCodec reads SourceSize bytes from a source stream in 8192-byte blocks, lets the chosen codec
// (RLE, method 1; LZH, method 2) turn them into output, writes the output in 8192-byte blocks and
// returns the 32-bit sum of the uncompressed bytes (the output when expanding, the input when
// compressing). The codecs see the data only through CodecState::ReadSourceByte, EndOfInput and
// CodecState::WriteDestByte. Progress goes to the handler after every block read; a handler that
// sets a negative percentage stops the input. The state of a run is one CodecState object.
//
// A run that fails (a write the destination does not take in full, a buffer or table that cannot
// be allocated) records the fault in its state and ends its input there: a decoder stops soon
// after (see CodecState::ReadsPastEnd), nothing more is written, and the run returns the fault.
//
// The per-byte operations are inline and touch the streams only once per block: a refill reads
// one block (never more than the run's SourceSize in total), a full output block is written when
// the next byte arrives, and RunCodec writes the last 1..8192 bytes when the codec returns. The
// processor is yielded once per block read and once per full block written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/fault.h"
#include "platform/stream.h"

namespace codecs {

using platform::ByteStream;
using platform::Fault;

// Direction of a codec run. Every value other than pmCompress counts as expanding.
enum TCProcessMode : uint8_t { pmCompress = 0, pmExpand = 1 };

// Method codes of the archive format.
enum : uint8_t { mtNone = 0, mtRLE = 1, mtLZH = 2, mtCustom = 3 };

// Progress handler: receives the whole percentage of the source read so far; a negative value
// left in it stops the input.
using TShowProgressEvent = std::function<void(int32_t& PercentageDone)>;

// Size of the input buffer, of the output buffer and the largest single read request. One block
// per stream call keeps the calls (and the yields) rare without holding much memory.
constexpr int32_t CodecBufferSize = 8192;

// Reads past the end of the input after which a decoder that produces until a given size stops:
// a valid LZH stream's last item needs at most two bytes beyond the stored data (the reader
// takes a byte ahead whenever 8 bits or fewer are left), so a decoder that has asked this many
// times is decoding bits that were never stored, and its sum cannot match. The margin keeps
// streams of other encoders that end a little early decoding as before.
constexpr int32_t MaxReadsPastEnd = 16;

// State of one codec run: the two buffers, their positions, the sums and the RLE state. The LZH
// codecs keep their own tables, allocated per run. RunCodec sets every field up afresh.
struct CodecState {
  const TShowProgressEvent* ProgressHandler = nullptr;  // the owner's handler, or none
  ByteStream* Source = nullptr;                         // stream read by ReadSourceByte
  ByteStream* Dest = nullptr;                           // stream written by WriteDestByte
  uint8_t* InBuffer = nullptr;                          // the block read last
  const uint8_t* ReadPos = nullptr;                     // next byte to deliver
  const uint8_t* ReadEnd = nullptr;                     // end of the valid bytes in InBuffer
  bool EndOfInput = false;       // a refill found no more input or was stopped
  bool YieldPerBlock = true;     // yield the processor once per block read and per block written
  int32_t SourceLeft = 0;        // source bytes not yet requested
  int32_t BytesRead = 0;         // source bytes received (counted while a handler is set)
  uint32_t InputSum = 0;         // sum of all bytes delivered by ReadSourceByte
  uint8_t* OutBuffer = nullptr;  // bytes not yet written to Dest
  uint8_t* WritePos = nullptr;   // next free byte of OutBuffer
  uint32_t OutputSum = 0;        // sum of all bytes passed to WriteDestByte
  // RLE state
  bool AtStart = true;       // encoder: no byte taken yet
  bool InRun = false;        // encoder: a run is being counted
  uint8_t LastByte = 0;      // encoder: byte of the pending run; decoder: first byte of last token
  int32_t RunCount = 0;      // encoder: length of the pending run
  int32_t ReadsPastEnd = 0;  // ReadSourceByte calls that found no more input
  Fault Failure;             // the run's fault; once set, no further byte is written

  // Next source byte; 0 with EndOfInput set when none is available. After a stopped refill the
  // rest of that block is still delivered, with EndOfInput left true.
  inline uint8_t ReadSourceByte() {
    if (ReadPos == ReadEnd && !Refill()) return 0;
    uint8_t b = *ReadPos++;
    InputSum += b;
    return b;
  }

  // Appends one byte to the output.
  inline void WriteDestByte(uint8_t b) {
    if (WritePos == OutBuffer + CodecBufferSize) FlushFullBlock();
    *WritePos++ = b;
    OutputSum += b;
  }

  // Slow paths, once per block.
  bool Refill();          // sets EndOfInput; true when bytes are available again
  void FlushFullBlock();  // yields, writes the 8192 pending bytes
  // Records the run's fault (the first one stays) and ends the input: the rest of the held
  // block is dropped, every later read finds the end and counts as one past it.
  void Fail(Fault fault);

 private:
  bool CountReadPastEnd() {
    if (ReadsPastEnd < MaxReadsPastEnd) ++ReadsPastEnd;
    return false;
  }
};

// The 32-bit sum of n bytes, as the frame's sums count them; for codecs that move whole runs of
// bytes past the per-byte operations.
inline uint32_t SumBytes(const uint8_t* p, size_t n) {
  uint32_t sum = 0;
  size_t k = 0;
#if defined(__SSE2__)
  // Sums of absolute differences against zero: two 64-bit lanes of eight byte sums each.
  __m128i acc = _mm_setzero_si128();
  for (; k + 16 <= n; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    acc = _mm_add_epi64(acc, _mm_sad_epu8(x, _mm_setzero_si128()));
  }
  sum = static_cast<uint32_t>(_mm_cvtsi128_si32(acc)) +
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(acc, 8)));
#endif
  for (; k < n; ++k) sum += p[k];
  return sum;
}

// Runs one codec. Method 1 = RLE, 2 = LZH; any other method reads and writes nothing and gives
// Checksum 0. DestSize is the number of bytes the LZH decoder must produce. progress is the
// owner's OnShowProgress handler (it may be empty). A fault of the streams (EWriteError) or an
// allocation (EOutOfMemory) is returned, and output still buffered at that moment is not
// written; Checksum is then not set. An exception of the handler passes through.
//
// The two directions are separate functions behind this inline dispatch: a caller that passes a
// constant mode, as the expander does, links only its own direction, and a program that only
// expands carries no compressor. Always inline, also where code is optimised for size: a call
// left out of line would reach both directions.
// yieldPerBlock false: the expanding run does not yield (threads of a tool's own pool, which
// the system shares out by itself; a yield per block held a fast entry to the pace of a slow one
// on a shared core).
[[nodiscard]] Fault RunExpandingCodec(const TShowProgressEvent& progress, ByteStream& Dest,
                                      ByteStream& Source, int32_t SourceSize, int32_t DestSize,
                                      uint8_t Method, uint32_t& Checksum,
                                      bool yieldPerBlock = true);
[[nodiscard]] Fault RunCompressingCodec(const TShowProgressEvent& progress, ByteStream& Dest,
                                        ByteStream& Source, int32_t SourceSize, uint8_t Method,
                                        uint32_t& Checksum);
[[nodiscard]]
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline Fault
TryRunCodec(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
            int32_t SourceSize, int32_t DestSize, uint8_t Method, uint32_t& Checksum,
            TCProcessMode Mode, bool yieldPerBlock = true) {
  if (Mode != pmCompress)
    return RunExpandingCodec(progress, Dest, Source, SourceSize, DestSize, Method, Checksum,
                             yieldPerBlock);
  return RunCompressingCodec(progress, Dest, Source, SourceSize, Method, Checksum);
}

#if defined(__cpp_exceptions)
// The same, raising the fault as its exception (EWriteError, EOutOfMemory).
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
RunCodec(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
         int32_t SourceSize, int32_t DestSize, uint8_t Method, uint32_t& Checksum,
         TCProcessMode Mode) {
  if (Fault fault =
          TryRunCodec(progress, Dest, Source, SourceSize, DestSize, Method, Checksum, Mode))
    platform::RaisePlatformFault(fault);
}
#endif

// A compressing codec body that codes the whole input of a run through the state's per-byte
// operations (CompressRle, CompressLzh, CompressLzhBest).
using TCompressBody = void (*)(CodecState& state);

// A compressing run of the frame with the body given instead of the method's own encoder: the
// same block I/O, progress and stop, faults as RunCodec's, and Checksum the sum of the input
// bytes. RunCompressor raises the fault in builds with exceptions.
[[nodiscard]] Fault TryRunCompressor(const TShowProgressEvent& progress, ByteStream& Dest,
                                     ByteStream& Source, int32_t SourceSize, TCompressBody Compress,
                                     uint32_t& Checksum);
#if defined(__cpp_exceptions)
void RunCompressor(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                   int32_t SourceSize, TCompressBody Compress, uint32_t& Checksum);
#endif

}  // namespace codecs
