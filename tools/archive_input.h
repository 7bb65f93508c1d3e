// Opening the archive named on the command line; the walk over it is the component's entry
// reader (expander/entry_reader.h).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "expander/entry_reader.h"
#include "expander/quarnel.h"
#include "platform/stream.h"

namespace tools {

// The largest archive read from a pipe: it is held in memory whole, and the memory stream counts
// in signed 32 bits.
constexpr int64_t kMaxPipedArchive = 0x7FFFFFFF;

// A file to read: "-" is standard input (stdinFile). A regular file is read in place; one that is
// not (a pipe, /dev/stdin, a device) is read in full first, and tooLarge is the reason given when
// it holds more than kMaxPipedArchive bytes. Raises ECommandError with the operating system's
// reason when the file cannot be opened or read (a folder included).
std::unique_ptr<platform::ByteStream> OpenInput(const std::string& path, std::FILE* stdinFile,
                                                const std::string& tooLarge);

// The archive file itself, or with module set the "MyArchiv" resource of the launcher file, read
// in place from the file. "-" is standard input (stdinFile). An archive that is not a regular file
// (a pipe, /dev/stdin) cannot be walked by seeking: it is read in full first. Raises
// ECommandError with the operating system's reason when the file cannot be opened or read.
std::unique_ptr<platform::ByteStream> OpenArchiveInput(const std::string& path, bool module,
                                                       std::FILE* stdinFile = stdin);

// Reads and checks the archive header, with the component's failures in quarnel's words
// (ECommandError). With q, also the method identifier, as a reader that expands needs it; list
// does without (q null) and lists what it can.
expander::ArchiveHeader CheckedHeader(expander::TQuarnel* q, expander::TEntryReader& reader,
                                      const std::string& archive);

}  // namespace tools
