// Opening archives and reading their headers.
#include "tools/archive_input.h"

#include <filesystem>
#include <system_error>

#include "expander/quarnel.h"
#include "tools/exe_format/file_bytes.h"
#include "tools/exe_format/launcher_resource.h"
#include "tools/exe_format/range_stream.h"
#include "tools/system_path.h"

namespace tools {

std::unique_ptr<platform::ByteStream> OpenArchiveInput(const std::string& path, bool module) {
  // A folder opens for reading on some systems and then reads as nothing or fails oddly.
  std::error_code ec;
  if (std::filesystem::is_directory(PathFromSystem(path), ec))
    throw platform::Exception(path + " is a folder, not an archive");
  auto file = std::make_unique<platform::TFileStream>(path, platform::TFileStream::fmOpenRead);
  if (!module) return file;
  // The archive is read in place: only the launcher's headers and resource directory are read
  // to find it, so a large archive costs no more memory than the archive file itself.
  StreamSource launcher(*file, CheckedFileSize(*file, path));
  ArchiveRange range = LocateEmbeddedArchive(launcher);
  return std::make_unique<TRangeStream>(std::move(file), static_cast<int64_t>(range.offset),
                                        static_cast<int64_t>(range.size));
}

}  // namespace tools
