// The component's raising methods and folder calls (ExtractArchive, CreateFolderPath, ...), for
// builds with exceptions: each is its value form with the fault raised as the exception of its
// class.
#include "expander/faults.h"
#include "expander/folders.h"
#include "expander/quarnel.h"

namespace expander {

#if defined(__cpp_exceptions)
std::unique_ptr<ByteStream> TQuarnel::OpenArchiveResource(const std::string& ResName,
                                                          const std::string& LibName) {
  return ValueOrRaise(TryOpenArchiveResource(ResName, LibName));
}

void TQuarnel::ExtractArchive(ByteStream& Source, TStrings* Names) {
  RaiseIfFault(TryExtractArchive(Source, Names));
}

uint8_t TQuarnel::IdentifyMethod(const std::string& MethodId) {
  return ValueOrRaise(TryIdentifyMethod(MethodId));
}

void TQuarnel::ExpandEntryData(ByteStream& Dest, ByteStream& Source, int32_t StoredSize,
                               int32_t ExpandedSize, uint32_t Checksum, uint8_t MethodCode,
                               const std::string& MethodId, bool Locked) {
  RaiseIfFault(TryExpandEntryData(Dest, Source, StoredSize, ExpandedSize, Checksum, MethodCode,
                                  MethodId, Locked));
}

void CreateFolderPath(const std::string& Path) {
  RaiseIfFault(TryCreateFolderPath(Path));
}

int64_t SpaceAvailable(const std::string& Path) {
  return ValueOrRaise(TrySpaceAvailable(Path, TFreeSpaceQuery()));
}

int64_t SpaceAvailable(const std::string& Path, const TFreeSpaceQuery& freeSpace) {
  return ValueOrRaise(TrySpaceAvailable(Path, freeSpace));
}
#endif

}  // namespace expander
