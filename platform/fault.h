// Failures as values. A Fault names the exception class that a failure stands for (FaultKind),
// carries the argument of its message, the operating system's error code where there is one,
// and the path of the file that was being worked on; an empty Fault is success. Result<T> holds
// a value or a fault. The core returns these; expander/faults.h makes the message text of any
// fault and, in builds with exceptions, raises it as the exception of its class.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// The exception classes a fault can stand for. The platform's kinds come first; the component's
// kinds are raised by expander/faults.h.
enum class FaultKind : uint8_t {
  kNone,                           // success
  kReadError,                      // EReadError
  kWriteError,                     // EWriteError
  kCreateError,                    // EFCreateError; Arg is the path
  kOpenError,                      // EFOpenError (an EFCreateError); Arg is the path
  kInOutError,                     // EInOutError; Code is the Windows error code
  kResNotFound,                    // EResNotFound; Arg is the resource name
  kOutOfMemory,                    // EOutOfMemory
  kLibraryNotLoaded,               // Exception "Could not load <Arg> DLL"
  kInvalidHeader,                  // EInvalidHeader
  kInvalidHeaderArchiveType,       // EInvalidHeaderArchiveType
  kUnrecognizedCompressionMethod,  // EUnrecognizedCompressionMethod
  kInsufficientDiskSpace,          // EInsufficientDiskSpace; Arg is the path
  kBadChecksum,                    // EBadChecksum
  kInvalidKey,                     // EInvalidKey
};

class [[nodiscard]] Fault {
 public:
  Fault() = default;
  explicit Fault(FaultKind kind, std::string arg = {}, int code = 0)
      : kind_(kind), code_(code), arg_(std::move(arg)) {}
  // An EInOutError with its Windows error code.
  static Fault InOut(int code) { return Fault(FaultKind::kInOutError, {}, code); }

  // True for a failure.
  explicit operator bool() const noexcept { return kind_ != FaultKind::kNone; }
  FaultKind Kind() const noexcept { return kind_; }
  // The message argument: a path, a resource or library name; empty for the other kinds.
  const std::string& Arg() const noexcept { return arg_; }
  // The Windows error code of an EInOutError; 0 for the other kinds.
  int Code() const noexcept { return code_; }
  // The file being created, written or checked when the failure happened; empty when none.
  // A message that names no file ("Dateizugriff verweigert") can be completed with it.
  const std::string& Path() const noexcept { return path_; }
  Fault& WithPath(const std::string& path) & {
    if (path_.empty()) path_ = path;
    return *this;
  }
  Fault&& WithPath(const std::string& path) && { return std::move(WithPath(path)); }

  // True for a file that could not be created or opened: EFOpenError is a kind of
  // EFCreateError, and whoever handles the one handles the other.
  bool IsCreateError() const noexcept {
    return kind_ == FaultKind::kCreateError || kind_ == FaultKind::kOpenError;
  }

 private:
  FaultKind kind_ = FaultKind::kNone;
  int code_ = 0;
  std::string arg_;
  std::string path_;
};

// A value or the fault that took its place.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: a value converts implicitly
  Result(Fault fault) : fault_(std::move(fault)) {}  // NOLINT: so does a fault

  bool Ok() const noexcept { return !fault_; }
  T& Value() noexcept { return value_; }
  const T& Value() const noexcept { return value_; }
  Fault& Error() noexcept { return fault_; }
  Fault TakeFault() noexcept { return std::move(fault_); }

 private:
  T value_{};
  Fault fault_;
};

// The message of a platform fault, in the system code page (the component's kinds: see
// expander::MessageOf).
std::string PlatformMessageOf(const Fault& fault);

#if defined(__cpp_exceptions)
// Raises the exception of a platform fault's class, carrying the fault's path.
[[noreturn]] void RaisePlatformFault(const Fault& fault);
#endif

}  // namespace platform

// Returns the fault of expr from the enclosing function when there is one.
#define RETURN_IF_FAULT(expr)                             \
  do {                                                    \
    if (::platform::Fault fault_ = (expr)) return fault_; \
  } while (0)
