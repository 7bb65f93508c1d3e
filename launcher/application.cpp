// The program entry, in its order.
#include "launcher/application.h"

namespace launcher {

int ProgramEntry(TLauncherFrontEnd& frontEnd, TPrepareRoutine prepare) {
#if defined(__cpp_exceptions)
  try {
#endif
    frontEnd.Initialize();
    frontEnd.SetTitle(kApplicationTitle);
    TForm1 form(frontEnd, std::move(prepare));
    frontEnd.CreateMainWindow(form);
    frontEnd.Run();
#if defined(__cpp_exceptions)
  } catch (const std::exception& e) {
    // Outside every handler (the front end itself failed): the same report, and still exit 0.
    frontEnd.ReportError(ErrorReportText(e));
  }
#endif
  return 0;
}

}  // namespace launcher
