// ExtractArchive: the walk over the entries. The archive header is checked before any file is
// touched; each wanted entry then goes through the name list, OnCheckFile, the disk-space test and
// folder creation before its file is created, expanded, dated and given its attributes.
#include "expander/archive_format.h"
#include "expander/entry_file.h"
#include "expander/entry_reader.h"
#include "expander/faults.h"
#include "expander/folders.h"
#include "expander/quarnel.h"
#include "platform/fs.h"

namespace expander {

namespace {

// The output path of an entry: a name that begins with "\" is rooted, every other one lies
// below TargetPath.
std::string OutputPathFor(const std::string& targetPath, const std::string& name) {
  if (!name.empty() && name[0] == '\\') return name;
  return targetPath + name;
}

}  // namespace

Fault TQuarnel::TryExtractArchive(ByteStream& Source, TStrings* Names) {
  // Paths written by this call; a local, so released however the call ends.
  platform::TStringList written;
  // What this call has learnt about its folders, so that it asks no question twice.
  TFolderMemo folders;

  TEntryReader reader(Source);
  RETURN_IF_FAULT(reader.ReadArchiveHeader());
  // Only validates: every entry is expanded by its own method code.
  const std::string methodId = reader.Header().MethodIdString();
  RETURN_IF_FAULT(TryIdentifyMethod(methodId).TakeFault());

  // A walk that ends before the expanded sizes reach TotalSize ends as quietly as a complete one.
  while (reader.Next() == TEntryStep::kEntry) {
    const EntryHeader& entry = reader.Entry();
    const std::string& name = reader.Name();
    if (Names && Names->IndexOf(name) < 0) continue;

    std::string path = OutputPathFor(TargetPath(), name);
    if (OnCheckFile) {
      OnCheckFile(path, codecs::pmExpand);
      if (path.empty()) continue;
      if (path == "*") break;
    }

    bool writableKnown = false;
    Result<int64_t> space = TrySpaceAvailable(path, FreeSpaceQuery, folders, writableKnown);
    if (!space.Ok()) return space.TakeFault().WithPath(path);
    if (space.Value() < static_cast<int64_t>(entry.ExpandedSize))
      return Fault(FaultKind::kInsufficientDiskSpace, path).WithPath(path);
    if (MakeDirectories) {
      if (Fault fault = TryCreateFolderPath(platform::ExtractFilePath(path), folders))
        return std::move(fault).WithPath(path);
    }

    TEntryFile file(path, entry.Attributes);
    folders.NoteFileCreation(path);
    if (Fault fault = file.Create(writableKnown)) {
      // EFOpenError is a kind of EFCreateError: either one lets the entry be skipped.
      if (!ExceptionOnFileError && fault.IsCreateError()) continue;
      return std::move(fault).WithPath(path);
    }
    if (Fault fault =
            TryExpandEntryData(file.Stream(), Source, entry.StoredSize, entry.ExpandedSize,
                               entry.Checksum, entry.MethodCode, methodId, entry.Locked > 0)) {
      if (fault.Kind() == FaultKind::kInvalidKey) file.Discard();
      return std::move(fault).WithPath(path);
    }
    file.Complete(entry.FileDate);
    reader.CountEntry();
    written.Add(path);
  }

  // Only a normal end hands the caller the paths; a fault leaves Names as it was.
  if (Names) {
    Names->Clear();
    for (const std::string& p : written.Items()) Names->Add(p);
  }
  return Fault();
}

}  // namespace expander
