// Reading the branding options of a launcher.
#include "tools/launcher_branding.h"

#include "tools/launcher_stub.h"
#include "tools/messages.h"
#include "tools/system_path.h"

namespace tools {
namespace {

// Command-line text is in the system code page (UTF-8 on Linux, the ANSI code page on Windows);
// version strings are taken as UTF-8.
std::string Utf8FromSystem(const std::string& text) {
  const auto utf8 = PathFromSystem(text).u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace

LauncherBranding ReadLauncherBranding(const Options& options) {
  LauncherBranding branding;
  if (!options.icon.empty())
    branding.icon = ParseIcoFile(ReadInputFile(options.icon), options.icon);
  for (const std::string& assignment : options.versionInfo)
    branding.versionInfo.push_back(ParseVersionString(Utf8FromSystem(assignment)));
  return branding;
}

void ReportEmbedding(const EmbedReport& report, const std::string& stubPath,
                     const std::string& output, CommandContext& context) {
  if (report.signatureRemoved)
    ReportWarning(context, "the stub " + Quoted(stubPath) +
                               " was signed; its signature cannot cover " + Quoted(output) +
                               " and was removed: sign " + Quoted(output) + " again");
}

}  // namespace tools
