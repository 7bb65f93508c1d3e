// Opening the archive named on the command line; the walk over it is the component's entry
// reader (expander/entry_reader.h).
#pragma once

#include <memory>
#include <string>

#include "platform/stream.h"

namespace tools {

// The archive file itself, or with module set the "MyArchiv" resource of the launcher file, read
// in place from the file.
std::unique_ptr<platform::ByteStream> OpenArchiveInput(const std::string& path, bool module);

}  // namespace tools
