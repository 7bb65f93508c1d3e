// Method identification and the expansion and verification of one entry's data.
#include "expander/archive_format.h"
#include "expander/quarnel.h"

namespace expander {

Result<uint8_t> TQuarnel::TryIdentifyMethod(const std::string& MethodId) {
  if (MethodId == MethodIdRle) return mtRLE;
  if (MethodId == MethodIdLzh) return mtLZH;
  // Custom identifiers exist only while there is a custom decoder.
  if (OnExpand) {
    if (MethodId == MethodIdCustom) return mtCustom;
    if (OnRecognize) {
      bool recognized = false;
      OnRecognize(MethodId, recognized);
      if (recognized) return mtCustom;
    }
  }
  if (MethodId != MethodIdNone) return Fault(FaultKind::kUnrecognizedCompressionMethod);
  return uint8_t{mtNone};
}

Fault TQuarnel::TryExpandEntryData(ByteStream& Dest, ByteStream& Source, int32_t StoredSize,
                                   int32_t ExpandedSize, uint32_t Checksum, uint8_t MethodCode,
                                   const std::string& MethodId, bool Locked) {
  if (Locked && Key == 0) return Fault(FaultKind::kInvalidKey);

  uint32_t sum = 0;
  if (MethodCode == mtNone) {
    // Stored entries are not verified.
    return StoredSize > 0 ? Dest.TryCopyFrom(Source, StoredSize) : Fault();
  }

  const int64_t start = Source.Position();
  if (MethodCode == mtRLE || MethodCode == mtLZH) {
    RETURN_IF_FAULT(codecs::TryRunCodec(OnShowProgress, Dest, Source, StoredSize, ExpandedSize,
                                        MethodCode, sum, codecs::pmExpand, YieldPerBlock));
  } else if (MethodCode == mtCustom && OnExpand) {
    int32_t checksum = 0;
    OnExpand(Dest, Source, StoredSize, ExpandedSize, MethodId, checksum);
    sum = static_cast<uint32_t>(checksum);
  }
  // The next entry header follows the stored data. A decoder that finished before the end of its
  // data (or an entry no decoder takes: code 3 without a handler, or above 3) would leave Source
  // inside it, so the walk is put back on the entry boundary. Never backwards past the start.
  const int64_t next = start + (StoredSize > 0 ? StoredSize : 0);
  if (Source.Position() != next) Source.Seek(next, platform::SeekOrigin::soBeginning);

  if (sum == Checksum) return Fault();
  if (Locked) {
    if (static_cast<uint32_t>(sum + static_cast<uint32_t>(Key)) == Checksum) return Fault();
    return Fault(FaultKind::kInvalidKey);
  }
  return Fault(FaultKind::kBadChecksum);
}

}  // namespace expander
