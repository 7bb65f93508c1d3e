// The component's faults: the message of any fault (the component's own kinds and the
// platform's), and, in builds with exceptions, the one place that raises a fault as the
// exception of its class at TQuarnel's public surface.
#pragma once

#include <string>

#include "platform/fault.h"

namespace expander {

using platform::Fault;
using platform::FaultKind;
using platform::Result;

// The message text of a fault, as its exception carries it.
std::string MessageOf(const Fault& fault);

#if defined(__cpp_exceptions)
// Raises the exception of the fault's class with the fault's path; the platform's classes for
// the platform's kinds.
[[noreturn]] void RaiseFault(const Fault& fault);

// The value of a result, or its fault raised.
template <class T>
T ValueOrRaise(Result<T>&& result) {
  if (!result.Ok()) RaiseFault(result.Error());
  return std::move(result.Value());
}
inline void RaiseIfFault(const Fault& fault) {
  if (fault) RaiseFault(fault);
}
#endif

}  // namespace expander
