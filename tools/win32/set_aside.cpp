// Files set aside on Windows: a name made by GetTempFileName in the file's folder, MoveFileEx there
// and back, DeleteFile once the entry is whole.
#include <windows.h>

#include "tools/set_aside.h"

namespace tools {

bool TSetAside::Take(const std::string& path) {
  Drop();
  const DWORD saved = GetLastError();
  // What the entry's file would not replace stays where it is: a folder, and a read-only,
  // hidden or system file (the entry's CreateFile, CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL, is
  // refused for those; moved aside, they would be replaced where the entry now fails. Wine
  // replaces hidden and system files all the same, so under Wine they are not kept).
  WIN32_FILE_ATTRIBUTE_DATA data;
  constexpr DWORD kKept = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & kKept) != 0) {
    SetLastError(saved);
    return true;
  }
  // A file whose copy its disk cannot hold beside it (its size stands for the new file's), or
  // that cannot be moved, cannot be kept.
  const int64_t size =
      static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  const size_t cut = path.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  char aside[MAX_PATH];
  if (!TooLittleRoomBeside(path, size) && GetTempFileNameA(folder.c_str(), "qrn", 0, aside) != 0) {
    if (MoveFileExA(path.c_str(), aside, MOVEFILE_REPLACE_EXISTING)) {
      path_ = path;
      aside_ = aside;
    } else {
      DeleteFileA(aside);
    }
  }
  SetLastError(saved);
  return !aside_.empty();
}

void TSetAside::Drop() noexcept {
  if (aside_.empty()) return;
  const DWORD saved = GetLastError();
  DeleteFileA(aside_.c_str());
  aside_.clear();
  SetLastError(saved);
}

void TSetAside::Restore() noexcept {
  if (aside_.empty()) return;
  const DWORD saved = GetLastError();
  // Whatever stands at the path now was written by this run (read-only, it could not be
  // replaced). Should the move fail, the old file stays under its new name rather than go.
  SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  MoveFileExA(aside_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
  aside_.clear();
  SetLastError(saved);
}

}  // namespace tools
