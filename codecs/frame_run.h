// The common part of every codec run: the state set up afresh, the two buffers, the body, the
// checksum and the last partial block. Shared by the expanding run (frame.cpp) and the
// compressing runs (frame_compress.cpp), which live apart so that a program that only expands
// does not link the compressors.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "codecs/frame.h"
#include "platform/fault.h"

namespace codecs {
namespace frame_detail {

// One block of the frame; null when memory is short.
inline std::unique_ptr<uint8_t[]> AllocateBuffer() {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[CodecBufferSize]);
}

// One run of the frame around body(state); Checksum gets the output sum when expanding, the
// input sum when compressing, then the last partial block is written. A fault of the body or
// of a write is returned instead, with Checksum unset and the last block not written.
template <class Body>
Fault RunFrame(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
               int32_t SourceSize, bool expanding, uint32_t& Checksum, Body&& body) {
  // A copy, so that a handler that reassigns the owner's event during the run (even to itself)
  // does not pull the function out from under the running call.
  const TShowProgressEvent handler = progress;
  CodecState state;
  state.ProgressHandler = handler ? &handler : nullptr;
  state.Source = &Source;
  state.Dest = &Dest;

  // Both buffers are freed by their owners however the run ends.
  std::unique_ptr<uint8_t[]> in = AllocateBuffer();
  std::unique_ptr<uint8_t[]> out = AllocateBuffer();
  if (!in || !out) return Fault(platform::FaultKind::kOutOfMemory);
  state.InBuffer = in.get();
  state.ReadPos = state.ReadEnd = in.get();
  state.OutBuffer = state.WritePos = out.get();

  state.EndOfInput = false;
  state.AtStart = true;
  state.InRun = false;
  state.LastByte = 0;
  state.RunCount = 0;
  state.SourceLeft = SourceSize;
  state.InputSum = state.OutputSum = 0;
  state.BytesRead = 0;

  state.ReadsPastEnd = 0;

  body(state);
  if (state.Failure) return std::move(state.Failure);  // the final flush is skipped
  Checksum = expanding ? state.OutputSum : state.InputSum;
  if (state.WritePos != state.OutBuffer)
    return Dest.TryWriteBuffer(state.OutBuffer,
                               static_cast<int32_t>(state.WritePos - state.OutBuffer));
  return Fault();
}

}  // namespace frame_detail
}  // namespace codecs
