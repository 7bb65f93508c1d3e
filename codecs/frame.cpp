// The codec frame's slow paths and the expanding run.
#include "codecs/frame.h"

#include "codecs/frame_run.h"
#include "codecs/lzh.h"
#include "codecs/rle.h"
#include "platform/process.h"

namespace codecs {

bool CodecState::Refill() {
  EndOfInput = true;
  if (SourceLeft <= 0) return CountReadPastEnd();
  const int32_t asked = SourceLeft < CodecBufferSize ? SourceLeft : CodecBufferSize;
  int32_t n = Source->Read(InBuffer, asked);
  // A stream that claims more than it was asked for (or a negative count) must not move the
  // read end outside the buffer.
  if (n < 0) n = 0;
  if (n > asked) n = asked;
  SourceLeft -= n;
  if (n == 0) return CountReadPastEnd();
  ReadPos = InBuffer;
  ReadEnd = InBuffer + n;
  if (ProgressHandler != nullptr) {
    BytesRead += n;
    // BytesRead + SourceLeft is the run's SourceSize; 64 bits keep BytesRead * 100 exact.
    int32_t percentage = static_cast<int32_t>(static_cast<int64_t>(BytesRead) * 100 /
                                              (static_cast<int64_t>(BytesRead) + SourceLeft));
    (*ProgressHandler)(percentage);
    if (percentage < 0) return false;  // stopped: the block stays, EndOfInput stays true
  }
  if (YieldPerBlock) platform::YieldTimeSlice();
  EndOfInput = false;
  return true;
}

void CodecState::FlushFullBlock() {
  WritePos = OutBuffer;
  if (Failure) return;  // after a fault nothing more is written
  if (YieldPerBlock) platform::YieldTimeSlice();
  if (Fault fault = Dest->TryWriteBuffer(OutBuffer, CodecBufferSize)) Fail(std::move(fault));
}

void CodecState::Fail(Fault fault) {
  if (!Failure) Failure = std::move(fault);
  SourceLeft = 0;
  ReadEnd = ReadPos;
  EndOfInput = true;
  ReadsPastEnd = MaxReadsPastEnd;
}

// Any other method reads and writes nothing, so both sums, and Checksum, stay 0.
Fault RunExpandingCodec(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                        int32_t SourceSize, int32_t DestSize, uint8_t Method, uint32_t& Checksum,
                        bool yieldPerBlock) {
  return frame_detail::RunFrame(progress, Dest, Source, SourceSize, true, Checksum,
                                [&](CodecState& state) {
                                  state.YieldPerBlock = yieldPerBlock;
                                  if (Method == mtRLE)
                                    ExpandRle(state);
                                  else if (Method == mtLZH)
                                    ExpandLzh(state, DestSize);
                                });
}

}  // namespace codecs
