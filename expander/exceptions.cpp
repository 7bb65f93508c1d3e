// The message texts of the component's faults and, in builds with exceptions, its exceptions made
// from them and the raising of a fault as its exception.
#include "expander/faults.h"
#include "expander/quarnel.h"

namespace expander {

// The component's own six kinds get fixed texts here; every other kind, the platform's included,
// takes the platform's message, so one call serves any fault.
std::string MessageOf(const Fault& fault) {
  switch (fault.Kind()) {
    case FaultKind::kInvalidHeader:
      return "Can't recognize compressed file header";
    case FaultKind::kInvalidHeaderArchiveType:
      return "Expand can't handle caSingle archive type in compressed header";
    case FaultKind::kUnrecognizedCompressionMethod:
      return "Unrecognized compression method in header";
    case FaultKind::kInsufficientDiskSpace:
      // Only this kind carries an argument, the path that lacks room, which is appended to the
      // text.
      return "Not enough disk space to expand " + fault.Arg();
    case FaultKind::kBadChecksum:
      return "Bad checksum during expansion -- data may be invalid";
    case FaultKind::kInvalidKey:
      return "File locked -- valid key required";
    default:
      return platform::PlatformMessageOf(fault);
  }
}

#if defined(__cpp_exceptions)
// Each exception takes its text from MessageOf, so an exception and the fault it is made from show
// the same words.
EInvalidHeader::EInvalidHeader() : Exception(MessageOf(Fault(FaultKind::kInvalidHeader))) {}

EInvalidHeaderArchiveType::EInvalidHeaderArchiveType()
    : Exception(MessageOf(Fault(FaultKind::kInvalidHeaderArchiveType))) {}

EUnrecognizedCompressionMethod::EUnrecognizedCompressionMethod()
    : Exception(MessageOf(Fault(FaultKind::kUnrecognizedCompressionMethod))) {}

// The path goes into the fault as its argument, so the exception's message names it just as the
// fault's own message does.
EInsufficientDiskSpace::EInsufficientDiskSpace(const std::string& path)
    : Exception(MessageOf(Fault(FaultKind::kInsufficientDiskSpace, path))) {}

EBadChecksum::EBadChecksum() : Exception(MessageOf(Fault(FaultKind::kBadChecksum))) {}

EInvalidKey::EInvalidKey() : Exception(MessageOf(Fault(FaultKind::kInvalidKey))) {}

// Each of the component's six kinds is raised as its own class along with the fault's path; any
// other kind is left to the platform's raising.
void RaiseFault(const Fault& fault) {
  switch (fault.Kind()) {
    case FaultKind::kInvalidHeader:
      platform::RaiseWithPath(EInvalidHeader(), fault);
    case FaultKind::kInvalidHeaderArchiveType:
      platform::RaiseWithPath(EInvalidHeaderArchiveType(), fault);
    case FaultKind::kUnrecognizedCompressionMethod:
      platform::RaiseWithPath(EUnrecognizedCompressionMethod(), fault);
    case FaultKind::kInsufficientDiskSpace:
      // The exception is built from fault.Arg(), so its text names the same path as the fault.
      platform::RaiseWithPath(EInsufficientDiskSpace(fault.Arg()), fault);
    case FaultKind::kBadChecksum:
      platform::RaiseWithPath(EBadChecksum(), fault);
    case FaultKind::kInvalidKey:
      platform::RaiseWithPath(EInvalidKey(), fault);
    default:
      platform::RaisePlatformFault(fault);
  }
}
#endif

}  // namespace expander
