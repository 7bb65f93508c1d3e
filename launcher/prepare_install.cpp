// The preparation routine: one component and one archive stream per call.
#include "launcher/prepare_install.h"

#include "platform/name_codepage.h"
#include "platform/process.h"

namespace launcher {

platform::Result<std::unique_ptr<platform::ByteStream>> TSystemPrepareHost::OpenArchive(
    expander::TQuarnel& quarnel, const std::string& ResName, const std::string& LibName) {
  return quarnel.TryOpenArchiveResource(ResName, LibName);
}

void TSystemPrepareHost::StartProgram(const std::string& commandLine, int showMode) {
  platform::StartProgram(commandLine, showMode);
}

std::string CutCommandLine(const std::string& commandLine) {
  // The buffer is a C string: a NUL inside the line ends it there as well.
  std::string line = commandLine.substr(0, commandLine.find('\0'));
  if (line.size() > kMaxCommandLine) line.resize(kMaxCommandLine);
  return line;
}

namespace {

// Where the system's names are not in the archive's code page (POSIX: UTF-8), each output path
// gets its entry name converted before the file is made; a name with a byte the code page leaves
// undefined keeps its bytes.
void ConvertEntryNames(expander::TQuarnel& quarnel, const platform::TNameCodePage& names) {
  quarnel.OnCheckFile = [&quarnel, &names](std::string& path, codecs::TCProcessMode) {
    const std::string& target = quarnel.TargetPath();
    const bool below = path.compare(0, target.size(), target) == 0;
    const std::string prefix = below ? target : std::string();
    std::string converted;
    if (names.ToSystem(path.substr(prefix.size()), converted)) path = prefix + converted;
  };
}

}  // namespace

platform::Fault PrepareInstall(std::string Folder, std::string ProgramName,
                               std::string TextFileName, TPrepareHost& host) {
  // The component and the stream are released on every way out, also when an exception of a
  // handler passes through.
  expander::TQuarnel quarnel;
  platform::TNameCodePage names;
  if (platform::NamesNeedConversion()) ConvertEntryNames(quarnel, names);
  {
    platform::Result<std::unique_ptr<platform::ByteStream>> stream =
        host.OpenArchive(quarnel, kArchiveResourceName, "");
    if (!stream.Ok()) return stream.TakeFault();
    quarnel.MakeDirectories = true;
    quarnel.SetTargetPath(Folder);
    if (stream.Value()) RETURN_IF_FAULT(quarnel.TryExtractArchive(*stream.Value(), nullptr));
  }
  // Text file first, then the program; a failed start does not stop the next one.
  if (!TextFileName.empty())
    host.StartProgram(CutCommandLine(kNotepadPrefix + Folder + TextFileName), platform::kShow);
  if (!ProgramName.empty())
    host.StartProgram(CutCommandLine(Folder + ProgramName), platform::kShow);
  return platform::Fault();
}

platform::Fault PrepareInstall(std::string Folder, std::string ProgramName,
                               std::string TextFileName) {
  TSystemPrepareHost host;
  return PrepareInstall(std::move(Folder), std::move(ProgramName), std::move(TextFileName), host);
}

}  // namespace launcher
