// The launcher stubs that `pack --launcher` and `embed --target` build on, and writing a
// launcher: a stub with the archive embedded. The stubs are found relative to quarnel's own
// executable, so that an installation under any prefix (or an unpacked package) finds its own:
//
//   QUARNEL_STUB_DIR/NAME       when that variable is set (and then only there)
//   EXEDIR/../lib/quarnel/NAME  an installation (bin/quarnel, lib/quarnel/)
//   EXEDIR/NAME                 quarnel.exe with the stub beside it (the Windows zip)
//   EXEDIR/../launcher/NAME     the build tree (tools/quarnel, launcher/)
//
// where NAME is "pre-setup-stub.exe" for Windows and "pre-setup-stub" for Linux.
#pragma once

#include <string>
#include <vector>

#include "tools/exe_format/launcher_resource.h"
#include "tools/output_file.h"

namespace tools {

enum class LauncherTarget { kWindows, kLinux };

// "windows" or "linux"; false for anything else.
bool ParseLauncherTarget(const std::string& text, LauncherTarget& target);
// The file name of the stub for target.
std::string StubFileName(LauncherTarget target);
// The places looked at, in order, for the executable at exePath and QUARNEL_STUB_DIR's value
// (empty when it is not set).
std::vector<std::string> StubCandidates(LauncherTarget target, const std::string& exePath,
                                        const std::string& stubDir);
// The first candidate that is a file; Exception listing the places otherwise.
std::string FindStub(LauncherTarget target, const std::string& exePath, const std::string& stubDir);

// The bytes of a file that goes into a launcher (the stub, the archive, the icon); ECommandError
// with quarnel's message when it is a folder or cannot be read.
std::vector<uint8_t> ReadInputFile(const std::string& path);

// Exception naming path when the stub's format is not that of target (PE for Windows, ELF for
// Linux).
void CheckStubFormat(const std::vector<uint8_t>& stub, LauncherTarget target,
                     const std::string& path);

// Writes to out the stub read from stubPath carrying archive and branded, with the stub's
// permission bits (and the owner's write bit, so that it can be embedded into again).
EmbedReport WriteLauncher(TOutputFile& out, const std::string& stubPath,
                          const std::vector<uint8_t>& stub, const std::vector<uint8_t>& archive,
                          const LauncherBranding& branding);

}  // namespace tools
