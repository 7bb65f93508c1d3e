// Cutting an archive being written back to a shorter length: the writer re-codes an entry over
// a longer first attempt (an LZH stream that came out no smaller than its input) and must not
// leave that attempt's tail behind the archive's end.
#pragma once

#include <cstdint>

#include "platform/stream.h"

namespace tools {

// Cuts a memory or file stream to its first length bytes and leaves its position at the new
// end. platform::Exception when the stream is of another kind or the file cannot be cut.
void CutStream(platform::ByteStream& stream, int64_t length);

}  // namespace tools
