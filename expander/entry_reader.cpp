// The entry reader: archive header check, entry headers and the end rule.
#include "expander/entry_reader.h"

#include "expander/read_full.h"

namespace expander {

using platform::Fault;
using platform::FaultKind;

bool ReadEntryHeaderFrom(platform::ByteStream& Source, EntryHeader& Header, std::string& Name) {
  EntryHeaderBytes raw;
  if (ReadFull(Source, raw.data(), EntryHeaderSize) != EntryHeaderSize) return false;
  Header = DecodeEntryHeader(raw);
  // A negative length must neither size a buffer nor a read: the header counts as unreadable.
  if (Header.NameLength < 0) return false;
  Name.resize(static_cast<size_t>(Header.NameLength));
  if (ReadFull(Source, Name.data(), Header.NameLength) != Header.NameLength) return false;
  // Negative sizes would move the walk backwards to a header already read (or make the
  // running total shrink); such a header ends the walk like one that ends early.
  return Header.StoredSize >= 0 && Header.ExpandedSize >= 0;
}

Fault TEntryReader::ReadArchiveHeader() {
  source_.Seek(0, platform::SeekOrigin::soBeginning);
  ArchiveHeaderBytes raw{};
  // Bytes that were never delivered are not interpreted: a stream this short has no header.
  if (ReadFull(source_, raw.data(), ArchiveHeaderSize) != ArchiveHeaderSize)
    return Fault(FaultKind::kInvalidHeader);
  header_ = DecodeArchiveHeader(raw);
  if (!header_.HasSignature()) return Fault(FaultKind::kInvalidHeader);
  if (header_.ArchiveType != caFileSet) return Fault(FaultKind::kInvalidHeaderArchiveType);
  counted_ = 0;
  dataStart_ = -1;
  return Fault();
}

TEntryStep TEntryReader::Next() {
  if (dataStart_ >= 0) {
    // Sizes are never negative here (ReadEntryHeaderFrom).
    const int64_t next = dataStart_ + entry_.StoredSize;
    if (source_.Position() != next) source_.Seek(next, platform::SeekOrigin::soBeginning);
    dataStart_ = -1;
  }
  const bool reached = static_cast<int32_t>(counted_) >= header_.TotalSize;
  if (!ReadEntryHeaderFrom(source_, entry_, name_))
    return reached ? TEntryStep::kEnd : TEntryStep::kTruncated;
  if (reached) return TEntryStep::kEnd;
  dataStart_ = source_.Position();
  return TEntryStep::kEntry;
}

}  // namespace expander
