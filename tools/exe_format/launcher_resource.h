// The archive a launcher carries: its resource "MyArchiv" of type "TQUARNEL". A Windows launcher
// (PE, "MZ") holds it in its resource tree; a Linux launcher (ELF, 7F "ELF") in the resource
// table appended to the file (platform/restable.h). Both are read and written here from the
// bytes of the file, so every host can embed and inspect both kinds. Reading can also go through
// a ByteSource over the open file, which finds where the archive lies without reading it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/exe_format/byte_source.h"
#include "tools/exe_format/icon_resources.h"
#include "tools/exe_format/version_resource.h"

namespace tools {

enum class ExecutableFormat { kPe, kElf, kOther };

// By the magic at the start of the file.
ExecutableFormat DetectExecutableFormat(const std::vector<uint8_t>& file);
ExecutableFormat DetectExecutableFormat(ByteSource& file);

// What a Windows launcher shows of its maker: its icon and the strings of its version
// information. Empty: the stub's own are kept.
struct LauncherBranding {
  std::vector<IconImage> icon;             // replaces the stub's icons when not empty
  std::vector<VersionString> versionInfo;  // set in the stub's version information
  bool Empty() const { return icon.empty() && versionInfo.empty(); }
};

// What embedding did beside writing the archive.
struct EmbedReport {
  bool signatureRemoved = false;  // the stub was signed; the launcher is not
};

// A copy of the stub that carries the archive; an archive the stub already carries is replaced
// and every other resource is kept, except the icons and version strings that branding replaces.
// A signed PE stub loses its signature (it could not cover the new bytes) and report says so; the
// PE checksum is set. Exception when the stub is neither PE nor ELF, or when an ELF stub is to
// be branded.
std::vector<uint8_t> EmbedArchive(const std::vector<uint8_t>& stub,
                                  const std::vector<uint8_t>& archive,
                                  const LauncherBranding& branding = {},
                                  EmbedReport* report = nullptr);

// The archive the launcher carries; EResNotFound naming "MyArchiv" when it has none, Exception
// when the file is neither PE nor ELF.
std::vector<uint8_t> ReadEmbeddedArchive(const std::vector<uint8_t>& launcher);

// Where the archive lies in the launcher's file.
struct ArchiveRange {
  size_t offset = 0;  // of its first byte, from the start of the file
  size_t size = 0;    // its byte count
};

// The range of the archive that ReadEmbeddedArchive would return, with the same checks and
// exceptions, reading only the headers and the resource directory (PE) or the trailer and the
// resource table (ELF) from the source.
ArchiveRange LocateEmbeddedArchive(ByteSource& launcher);

}  // namespace tools
