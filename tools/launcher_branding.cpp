// Reading the branding options of a launcher.
#include "tools/launcher_branding.h"

#include "tools/exe_format/file_bytes.h"
#include "tools/messages.h"

namespace tools {

LauncherBranding ReadLauncherBranding(const Options& options) {
  LauncherBranding branding;
  if (!options.icon.empty())
    branding.icon = ParseIcoFile(ReadFileBytes(options.icon), options.icon);
  for (const std::string& assignment : options.versionInfo)
    branding.versionInfo.push_back(ParseVersionString(assignment));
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
