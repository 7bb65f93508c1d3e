// TForm1: the logic of the prompt window. FormCreate fills in the texts; Btn_okClick is the
// preparation run (busy look, PrepareInstall into the executable's folder, confirmation box,
// start of "setup.exe", close); btn_noClick closes. Written against TLauncherUi, so the same
// logic drives the Win32 window, the terminal and the tests' fake.
#pragma once

#include <functional>
#include <string>
#if defined(__cpp_exceptions)
#include <exception>
#endif

#include "launcher/launcher_ui.h"
#include "platform/fault.h"

namespace launcher {

// Texts of the launcher.
inline constexpr const char* kApplicationTitle = "pre-Setup";
inline constexpr const char* kWindowCaption = "pre-SETUP";
inline constexpr const char* kPromptText = "Prepare the installation of Fenwold 2.2?";
inline constexpr const char* kYesText = "&yes";
inline constexpr const char* kNoText = "&no";
inline constexpr const char* kBusyText = "Please wait...";
inline constexpr const char* kConfirmText = "Press 'Enter' to start installation.";
inline constexpr const char* kConfirmCaption = "Setup";
inline constexpr const char* kInstallerCommand = "setup.exe";

// The preparation routine as TForm1 calls it: PrepareInstall(Folder, ProgramName, TextFileName),
// which returns its fault.
using TPrepareRoutine = std::function<platform::Fault(std::string Folder, std::string ProgramName,
                                                      std::string TextFileName)>;

// The folder of an executable's file name: everything up to and including its last "\" or ":"
// (or "/" on POSIX), with "\" appended when the result does not end in a folder separator.
std::string FolderOfModule(const std::string& moduleFileName);

// The text of the default error report: the fault's message followed by ".", whatever it
// ends with.
std::string ErrorReportText(const platform::Fault& fault);
#if defined(__cpp_exceptions)
// The same for an exception (of a handler, or of the standard library).
std::string ErrorReportText(const std::exception& e);
#endif

class TForm1 {
 public:
  // prepare defaults to the launcher's PrepareInstall with the system host.
  explicit TForm1(TLauncherUi& ui, TPrepareRoutine prepare = {});

  void FormCreate();
  // Returns the fault that ended the run early.
  [[nodiscard]] platform::Fault Btn_okClick();
  void btn_noClick();

  // A click as the message loop dispatches it: a fault of the handler (or an exception that
  // escapes it) goes to the default error report, and the window stays as the handler left it.
  void Dispatch(TControlId button);

 private:
  TLauncherUi& ui_;
  TPrepareRoutine prepare_;
};

}  // namespace launcher
