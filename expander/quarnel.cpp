// TQuarnel's settings, the archive in a module resource and the entry header reader.
#include "expander/quarnel.h"

#include "expander/archive_format.h"
#include "expander/entry_reader.h"
#include "platform/fs.h"
#include "platform/resources.h"

namespace expander {

namespace {
constexpr const char* ArchiveResourceType = "TQUARNEL";
}  // namespace

void TQuarnel::SetTargetPath(const std::string& Value) {
  targetPath_ = Value;
  if (!Value.empty() && !platform::IsPathSeparator(Value.back())) targetPath_ += '\\';
}

Result<std::unique_ptr<ByteStream>> TQuarnel::TryOpenArchiveResource(const std::string& ResName,
                                                                     const std::string& LibName) {
  if (LibName.empty()) return platform::OpenOwnResource(ArchiveResourceType, ResName);
  // The stream holds its own copy, so the library is already released when it returns.
  return platform::OpenLibraryResource(LibName, ArchiveResourceType, ResName);
}

bool TQuarnel::ReadEntryHeader(ByteStream& Source, EntryHeader& Header, std::string& Name) {
  return ReadEntryHeaderFrom(Source, Header, Name);
}

}  // namespace expander
