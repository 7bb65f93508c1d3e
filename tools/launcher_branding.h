// The branding options of a Windows launcher (--icon, --version-info) read and checked before
// anything is written, and the note that a signed stub lost its signature.
#pragma once

#include <string>

#include "tools/commands.h"
#include "tools/exe_format/launcher_resource.h"
#include "tools/options.h"

namespace tools {

// The icon's images and the version strings that the options ask for; EBadIcon naming the .ico
// file, EBadVersionInfo for a KEY=VALUE that cannot be set, EFCreateError for a missing file.
LauncherBranding ReadLauncherBranding(const Options& options);

// Warns that the stub was signed and the launcher written from it is not, when so.
void ReportEmbedding(const EmbedReport& report, const std::string& stubPath,
                     const std::string& output, CommandContext& context);

}  // namespace tools
