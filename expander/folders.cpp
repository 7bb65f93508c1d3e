// Folder creation and the free-space measure, on top of the platform's file-system calls.
#include "expander/folders.h"

#include "platform/fs.h"

namespace expander {

bool FolderExists(const std::string& Path) {
  const uint32_t attributes = platform::GetFileAttributesOf(Path);
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) != 0;
}

namespace {

platform::Fault CreateFolderPathNoting(const std::string& Path, TFolderMemo* memo) {
  if (Path.empty()) return platform::Fault();
  std::string folder = Path;
  if (platform::IsPathSeparator(folder.back())) folder.pop_back();
  // A drive root ("D:") is taken as present; on Windows so is any path this short, so a short
  // relative first component makes the creation below it fail when it does not exist. On POSIX
  // only "/" ends the climb.
  if (platform::EndsFolderRecursion(folder)) return platform::Fault();
  if (memo && memo->IsKnownFolder(folder)) return platform::Fault();
  if (FolderExists(folder)) {
    if (memo) memo->NoteExistingFolder(folder);
    return platform::Fault();
  }
  // Parents first: the path up to and including its last delimiter (empty when none). A folder
  // that ends in ":" is its own folder part; its parent is then taken without that ":", or the
  // recursion would never end.
  std::string parent = platform::ExtractFilePath(folder);
  if (parent.size() >= folder.size())
    parent = platform::ExtractFilePath(folder.substr(0, folder.size() - 1));
  RETURN_IF_FAULT(CreateFolderPathNoting(parent, memo));
  if (const int error = platform::CreateOneFolder(folder)) return platform::Fault::InOut(error);
  if (memo) memo->NoteCreatedFolder(folder);
  return platform::Fault();
}

}  // namespace

platform::Fault TryCreateFolderPath(const std::string& Path) {
  return CreateFolderPathNoting(Path, nullptr);
}

platform::Fault TryCreateFolderPath(const std::string& Path, TFolderMemo& memo) {
  return CreateFolderPathNoting(Path, &memo);
}

platform::Result<int64_t> TrySpaceAvailable(const std::string& Path,
                                            const TFreeSpaceQuery& freeSpace) {
  bool writableKnown = false;
  return TrySpaceAvailable(Path, freeSpace, TFolderMemo(), writableKnown);
}

platform::Result<int64_t> TrySpaceAvailable(const std::string& Path,
                                            const TFreeSpaceQuery& freeSpace,
                                            const TFolderMemo& memo, bool& writableKnown) {
  // The platform picks the drive: "X:..." measures drive X, any other path the current drive
  // (POSIX: the file system of the nearest existing folder). Drive letters and Windows file
  // names ignore case, so the path is passed as it stands. Asked for every entry: the files
  // written since the last entry, and any other program, change the answer.
  int64_t free = freeSpace ? freeSpace(Path) : platform::FreeSpaceFor(Path);
  if (free < 0) free = -1;
  writableKnown = memo.NoFileCanExistAt(Path);
  if (writableKnown) return free;
  // The output file replaces a file already there, so its bytes count as room. Opening it for
  // writing is the test that it can be replaced at all.
  if (platform::FileExists(Path)) {
    platform::Result<int64_t> size = platform::TryExistingFileSize(Path);
    if (!size.Ok()) return size.TakeFault();
    free += size.Value();
    writableKnown = true;
  }
  return free;
}

}  // namespace expander
