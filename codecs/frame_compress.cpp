// The compressing runs of the codec frame: the method's own encoder, or a body chosen by the
// caller.
#include "codecs/frame.h"
#include "codecs/frame_run.h"
#include "codecs/lzh.h"
#include "codecs/rle.h"

namespace codecs {

Fault RunCompressingCodec(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                          int32_t SourceSize, uint8_t Method, uint32_t& Checksum) {
  // Any other method reads and writes nothing, so the input sum, and Checksum, stay 0.
  return frame_detail::RunFrame(progress, Dest, Source, SourceSize, false, Checksum,
                                [&](CodecState& state) {
                                  if (Method == mtRLE)
                                    CompressRle(state);
                                  else if (Method == mtLZH)
                                    CompressLzh(state);
                                });
}

Fault TryRunCompressor(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                       int32_t SourceSize, TCompressBody Compress, uint32_t& Checksum) {
  return frame_detail::RunFrame(progress, Dest, Source, SourceSize, false, Checksum,
                                [&](CodecState& state) { Compress(state); });
}

#if defined(__cpp_exceptions)
void RunCompressor(const TShowProgressEvent& progress, ByteStream& Dest, ByteStream& Source,
                   int32_t SourceSize, TCompressBody Compress, uint32_t& Checksum) {
  if (Fault fault = TryRunCompressor(progress, Dest, Source, SourceSize, Compress, Checksum))
    platform::RaisePlatformFault(fault);
}
#endif

}  // namespace codecs
