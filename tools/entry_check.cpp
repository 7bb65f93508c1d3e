// Checking an entry's data without writing it.
#include "tools/entry_check.h"

#include "tools/messages.h"
#include "tools/stdio_stream.h"

namespace tools {

bool CheckEntryData(expander::TQuarnel& q, platform::ByteStream& source,
                    const expander::EntryHeader& entry, const std::string& shown,
                    const std::string& methodId, const std::string& archive) {
  TCountingSink sink;
  try {
    q.ExpandEntryData(sink, source, entry.StoredSize, entry.ExpandedSize, entry.Checksum,
                      entry.MethodCode, methodId, entry.Locked > 0);
  } catch (const platform::EReadError&) {
    return false;
  }
  // The checksum covers the bytes that came out, not their number: an RLE entry ends with its
  // stored data, whatever its header says it expands to.
  if (sink.Count() != entry.ExpandedSize)
    throw ECommandError(Quoted(archive) + ": " + Quoted(shown) + ": damaged entry: it expands to " +
                        std::to_string(sink.Count()) + " bytes, its header says " +
                        std::to_string(entry.ExpandedSize));
  return true;
}

}  // namespace tools
