// The platform's exceptions, made from their faults, and the one place that raises a platform
// fault as its exception. Builds with exceptions only: a build without them (the Windows
// launcher) must not link the standard exception classes and their type information.
#include "platform/exceptions.h"

#include <string>

#include "platform/fault.h"

namespace platform {

#if defined(__cpp_exceptions)
EReadError::EReadError() : Exception(PlatformMessageOf(Fault(FaultKind::kReadError))) {}

EWriteError::EWriteError() : Exception(PlatformMessageOf(Fault(FaultKind::kWriteError))) {}

EFCreateError::EFCreateError(const std::string& path)
    : Exception(PlatformMessageOf(Fault(FaultKind::kCreateError, path))) {}

EFCreateError::EFCreateError(std::string message, int) : Exception(std::move(message)) {}

EFOpenError::EFOpenError(const std::string& path)
    : EFCreateError(PlatformMessageOf(Fault(FaultKind::kOpenError, path)), 0) {}

EInOutError::EInOutError(int errorCode) : Exception(TextFor(errorCode)), errorCode_(errorCode) {}

EResNotFound::EResNotFound(const std::string& resourceName)
    : Exception(PlatformMessageOf(Fault(FaultKind::kResNotFound, resourceName))) {}

EOutOfMemory::EOutOfMemory() : Exception(PlatformMessageOf(Fault(FaultKind::kOutOfMemory))) {}

void RaisePlatformFault(const Fault& fault) {
  switch (fault.Kind()) {
    case FaultKind::kReadError:
      RaiseWithPath(EReadError(), fault);
    case FaultKind::kWriteError:
      RaiseWithPath(EWriteError(), fault);
    case FaultKind::kCreateError:
      RaiseWithPath(EFCreateError(fault.Arg()), fault);
    case FaultKind::kOpenError:
      RaiseWithPath(EFOpenError(fault.Arg()), fault);
    case FaultKind::kInOutError:
      RaiseWithPath(EInOutError(fault.Code()), fault);
    case FaultKind::kResNotFound:
      RaiseWithPath(EResNotFound(fault.Arg()), fault);
    case FaultKind::kOutOfMemory:
      RaiseWithPath(EOutOfMemory(), fault);
    default:
      RaiseWithPath(Exception(PlatformMessageOf(fault)), fault);
  }
}
#endif

}  // namespace platform
