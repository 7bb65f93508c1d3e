// Checking an entry's data without writing it: expanded into a sink that only counts, its
// checksum verified by the component, its expanded size compared with its header's.
#pragma once

#include <string>

#include "expander/archive_format.h"
#include "expander/quarnel.h"
#include "platform/stream.h"

namespace tools {

// Expands the entry whose stored data starts at source's position. False when that data ends
// early (a walk reports the archive as truncated); a bad checksum, an unknown method or a locked
// entry without its key are raised as the component raises them, and an entry that expands to
// another size than its header says as an ECommandError naming the archive and `shown`.
bool CheckEntryData(expander::TQuarnel& q, platform::ByteStream& source,
                    const expander::EntryHeader& entry, const std::string& shown,
                    const std::string& methodId, const std::string& archive);

}  // namespace tools
