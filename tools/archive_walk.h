// The walk over an archive's entries that list, test and extract's final check share: the
// component's entry reader (expander/entry_reader.h), with the same header check and end rule as
// ExtractArchive, and what that rule keeps quiet about. A walk that ends before the expanded sizes
// reach TotalSize, or whose stored data runs past the end of the stream, met a truncated or
// damaged archive; bytes after the entries that TotalSize counts hold entries that no reader of
// the format expands.
#pragma once

#include <cstdint>
#include <string>

#include "expander/archive_format.h"
#include "expander/entry_reader.h"
#include "platform/stream.h"

namespace tools {

struct TWalkEnd {
  int32_t entries = 0;        // entries visited
  int64_t expanded = 0;       // their expanded sizes added up
  bool truncated = false;     // the entries ended before TotalSize, or their data past the end
  std::string cutName;        // the entry whose data runs past the end, when that ended it
  bool uncounted = false;     // bytes follow the entries that TotalSize counts
  std::string uncountedName;  // the name of the entry there, when its header was read whole
};

// Calls visit(entry, name) for every entry the reader yields (its archive header already read),
// with source at the entry's stored data; afterwards source is put at the end of that data,
// whatever visit did with it. An entry whose data runs past the end is visited, then the walk
// ends.
template <typename Visit>
TWalkEnd WalkEntries(expander::TEntryReader& reader, platform::ByteStream& source, Visit visit) {
  TWalkEnd end;
  const int64_t size = source.Size();
  int64_t next = expander::ArchiveHeaderSize;  // where the next entry header begins
  source.Seek(next, platform::SeekOrigin::soBeginning);
  for (;;) {
    const expander::TEntryStep step = reader.Next();
    if (step == expander::TEntryStep::kTruncated) {
      end.truncated = true;
      return end;
    }
    if (step == expander::TEntryStep::kEnd) {
      end.uncounted = size > next;
      const expander::EntryHeader& e = reader.Entry();
      if (end.uncounted && e.NameLength >= 0 &&
          source.Position() == next + expander::EntryHeaderSize + e.NameLength)
        end.uncountedName = reader.Name();
      return end;
    }
    const expander::EntryHeader& entry = reader.Entry();
    const int64_t dataStart = source.Position();
    next = dataStart + entry.StoredSize;
    ++end.entries;
    end.expanded += entry.ExpandedSize;
    visit(entry, reader.Name());
    reader.CountEntry();
    if (size >= 0 && next > size) {
      end.truncated = true;  // the data of this entry is cut short
      end.cutName = reader.Name();
      return end;
    }
    source.Seek(next, platform::SeekOrigin::soBeginning);
  }
}

}  // namespace tools
