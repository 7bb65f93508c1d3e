// TEntryReader: the entries of an archive, read one after another from a ByteStream, with the
// archive header check and the walk's end rule in one place. It knows nothing of files:
// ExtractArchive writes the entries it yields to disk, the command line lists and tests them.
//
// The walk: the archive header is read from the stream's first byte and checked; then each step
// reads an entry header and its name. The walk ends when a header cannot be read in full (or is
// malformed: a negative name length or size) or when the expanded sizes counted so far have
// reached the archive header's TotalSize; the header after the last counted entry is read before
// the second rule ends the walk. Which entries count is the caller's choice (CountEntry):
// ExtractArchive counts the entries it wrote.
#pragma once

#include <cstdint>
#include <string>

#include "expander/archive_format.h"
#include "platform/fault.h"
#include "platform/stream.h"

namespace expander {

// How a step of the walk came out.
enum class TEntryStep : uint8_t {
  kEntry,      // an entry was read; the stream stands at its stored data
  kEnd,        // the counted expanded sizes reached TotalSize: the normal end
  kTruncated,  // no further entry could be read before the counted sizes reached TotalSize
};

// Reads a 25-byte entry header and its name; false when either ends early, and also for a
// header whose NameLength, StoredSize or ExpandedSize is negative (the name is then not read for
// a negative NameLength): a walk must not read a negative count or seek backwards.
bool ReadEntryHeaderFrom(platform::ByteStream& Source, EntryHeader& Header, std::string& Name);

class TEntryReader {
 public:
  explicit TEntryReader(platform::ByteStream& source) : source_(source) {}

  // Reads the archive header from the stream's first byte and checks it: EInvalidHeader for a
  // stream shorter than a header or without the signature, EInvalidHeaderArchiveType for any
  // type but caFileSet. The method identifier is not checked here (see
  // TQuarnel::IdentifyMethod).
  [[nodiscard]] platform::Fault ReadArchiveHeader();
  const ArchiveHeader& Header() const noexcept { return header_; }

  // The next entry. The stream is first put behind the stored data of the entry before,
  // wherever its reader left it (a skipped entry, a decoder that stopped early).
  [[nodiscard]] TEntryStep Next();
  const EntryHeader& Entry() const noexcept { return entry_; }
  const std::string& Name() const noexcept { return name_; }

  // Adds the current entry's ExpandedSize to the sizes the end rule counts (modulo 2^32).
  void CountEntry() noexcept {
    counted_ = static_cast<uint32_t>(counted_) + static_cast<uint32_t>(entry_.ExpandedSize);
  }

 private:
  platform::ByteStream& source_;
  ArchiveHeader header_;
  EntryHeader entry_;
  std::string name_;
  uint32_t counted_ = 0;    // expanded sizes of the counted entries, modulo 2^32
  int64_t dataStart_ = -1;  // stream position of the current entry's stored data; -1 before
};

}  // namespace expander
