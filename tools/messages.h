// quarnel's own messages: conventional English on standard error, in the form
//   quarnel: cannot open 'a.zolt': No such file or directory
// with the operating system's reason (strerror) for its errors and short English texts for the
// archive's. The component and the launcher keep their own texts; this is where the command line
// turns the component's exceptions into its own words.
#pragma once

#include <exception>
#include <string>

#include "platform/exceptions.h"

namespace tools {

// A failure of a command, with quarnel's English message (without the "quarnel: " prefix).
class ECommandError : public platform::Exception {
 public:
  explicit ECommandError(const std::string& message) : Exception(message) {}
};

// A path or name between single quotes, as the messages show it: native separators, control
// characters as "?".
std::string Quoted(const std::string& path);

// The operating system's text for an errno value ("No such file or directory").
std::string OsReason(int errnoValue);
// "cannot write to standard output", with the reason in errno (set by the write that failed; a
// caller whose check may come without a failed write, such as a stream's state, clears errno
// before the writes).
std::string StdoutWriteFailure();

// The English reason for one of the Windows error codes that EInOutError carries: the text of
// errnoValue when that is what the code stands for here, else of the errno the code stands for.
std::string ReasonForWindowsCode(int code, int errnoValue);

// The English message for the exception e, raised by the component or the platform while the
// command worked on archive (may be empty) and, where known, the entry or output path what (when
// empty: the file the exception names, if any). Messages of ECommandError and of other quarnel
// exceptions pass unchanged.
std::string EnglishMessage(const std::exception& e, const std::string& archive,
                           const std::string& what);

// Rethrows the exception in flight as an ECommandError with its EnglishMessage. Call from a
// catch block only.
[[noreturn]] void RethrowInEnglish(const std::string& archive, const std::string& what);

}  // namespace tools
