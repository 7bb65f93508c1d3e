// Whole files as bytes, read and written through the platform's file streams (so that failures
// carry the platform's messages).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace tools {

// The bytes of the file; EFCreateError naming it when it cannot be opened.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The size of the open file named path; Exception naming it when it is larger than 2 GiB, the
// most that the whole-file functions and the executable parsers take.
size_t CheckedFileSize(platform::ByteStream& file, const std::string& path);
// Creates or replaces the file with the bytes; EFCreateError or EWriteError on failure.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tools
