// Finding the launcher stubs and writing launchers.
#include "tools/launcher_stub.h"

#include <filesystem>
#include <system_error>

#include "platform/exceptions.h"
#include "tools/exe_format/file_bytes.h"
#include "tools/exe_format/pe_image.h"
#include "tools/messages.h"
#include "tools/system_path.h"

namespace fs = std::filesystem;

namespace tools {

// On false, target is left as it was.
bool ParseLauncherTarget(const std::string& text, LauncherTarget& target) {
  if (text == "windows")
    target = LauncherTarget::kWindows;
  else if (text == "linux")
    target = LauncherTarget::kLinux;
  else
    return false;
  return true;
}

std::string StubFileName(LauncherTarget target) {
  return target == LauncherTarget::kWindows ? "pre-setup-stub.exe" : "pre-setup-stub";
}

std::vector<std::string> StubCandidates(LauncherTarget target, const std::string& exePath,
                                        const std::string& stubDir) {
  const fs::path name = PathFromSystem(StubFileName(target));
  // When QUARNEL_STUB_DIR is set it is the only place returned, even if no stub is there.
  if (!stubDir.empty()) return {SystemFromPath(PathFromSystem(stubDir) / name)};
  std::vector<std::string> places;
  // Without the executable's path there is nothing to look beside, so the list is empty.
  if (exePath.empty()) return places;
  const fs::path exeDir = PathFromSystem(exePath).parent_path();
  const fs::path up = exeDir.parent_path();
  // lexically_normal folds the "..": for /opt/q/bin/quarnel the first candidate is
  // /opt/q/lib/quarnel/pre-setup-stub.
  for (const fs::path& p : {up / "lib" / "quarnel" / name, exeDir / name, up / "launcher" / name})
    places.push_back(SystemFromPath(p.lexically_normal()));
  return places;
}

std::string FindStub(LauncherTarget target, const std::string& exePath,
                     const std::string& stubDir) {
  std::vector<std::string> places = StubCandidates(target, exePath, stubDir);
  std::string looked;
  for (const std::string& p : places) {
    std::error_code ec;
    // The error_code form makes a place that cannot be examined count as not found instead of
    // throwing, so the search goes on to the next place.
    if (fs::is_regular_file(PathFromSystem(p), ec)) return p;
    looked += (looked.empty() ? "" : ", ") + p;
  }
  const char* kind = target == LauncherTarget::kWindows ? "Windows" : "Linux";
  // With no candidates at all (no executable path), the message names the bare stub file name
  // instead of an empty list.
  throw platform::Exception(std::string("no ") + kind + " launcher stub found (looked for " +
                            (looked.empty() ? StubFileName(target) : looked) +
                            "); name one with --stub or set QUARNEL_STUB_DIR");
}

std::vector<uint8_t> ReadInputFile(const std::string& path) {
  std::error_code ec;
  // A folder is reported as such before any read, so the message does not rest on whatever failure
  // opening a folder gives.
  if (fs::is_directory(PathFromSystem(path), ec))
    throw ECommandError(Quoted(path) + " is a folder, not a file");
  try {
    return ReadFileBytes(path);
  } catch (const std::exception&) {
    // Read failures are turned into ECommandError naming path; RethrowInEnglish never returns, so
    // no value follows.
    RethrowInEnglish("", path);
  }
}

void CheckStubFormat(const std::vector<uint8_t>& stub, LauncherTarget target,
                     const std::string& path) {
  // Only a format that does not match the chosen target is refused; the detector's result is
  // compared with one expected format for each target.
  ExecutableFormat format = DetectExecutableFormat(stub);
  if (target == LauncherTarget::kWindows && format != ExecutableFormat::kPe)
    throw platform::Exception("'" + path + "' is not a Windows (PE) launcher stub");
  if (target == LauncherTarget::kLinux && format != ExecutableFormat::kElf)
    throw platform::Exception("'" + path + "' is not a Linux (ELF) launcher stub");
}

EmbedReport WriteLauncher(TOutputFile& out, const std::string& stubPath,
                          const std::vector<uint8_t>& stub, const std::vector<uint8_t>& archive,
                          const LauncherBranding& branding) {
  EmbedReport report;
  std::vector<uint8_t> launcher;
  try {
    // EBadImage's own text says what is wrong with the image, so it is prefixed with the stub's
    // path to say which file.
    launcher = EmbedArchive(stub, archive, branding, &report);
  } catch (const EBadImage& e) {
    throw platform::Exception("stub '" + stubPath + "' is " + e.what());
  }
  // The interrupt check comes after the costly embedding and before any byte reaches out, so an
  // interrupted run writes nothing.
  out.CheckInterrupt();
  if (!launcher.empty())
    out.Stream().WriteBuffer(launcher.data(), static_cast<int32_t>(launcher.size()));
  // The launcher runs like its stub: same permission bits (on POSIX the execute bits matter).
  std::error_code ec;
  // When the stub's status cannot be read, the output keeps the permissions it was created with.
  const fs::perms perms = fs::status(PathFromSystem(stubPath), ec).permissions();
  if (!ec) out.SetPermissions(perms | fs::perms::owner_write);
  return report;
}

}  // namespace tools
