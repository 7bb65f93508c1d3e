// What extract decides for each entry before any byte of it is written, whichever way the
// entries are then written (the component's ExtractArchive on one thread, or several workers):
// the output path with the name converted from the archive's code page, and quarnel's refusals
// (a byte the code page leaves undefined, a name no file can have, an unsafe name, a folder link
// leading out of the target, the archive file itself as the output). Also how a failed extraction
// ends: the paths written, the incomplete file removed, the failure reported once.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/name_codepage.h"
#include "platform/stream.h"
#include "tools/archive_walk.h"
#include "tools/commands.h"
#include "tools/progress.h"

namespace tools {

// An archive name as shown: converted to the system's names; a byte the code page leaves
// undefined is shown as "?".
std::string ShownName(const platform::TNameCodePage& names, const std::string& raw);

// The file an archive is read from, so that no entry is written over it: a path whose file name
// is its own (in any case), or any path when it has other hard links, is compared with it.
class TArchiveFile {
 public:
  // path "-" (standard input): no file.
  explicit TArchiveFile(const std::string& path);
  // True when creating a file at path would empty the archive under the reader.
  bool IsAt(const std::string& path) const;

 private:
  std::string path_;     // empty for standard input
  std::string nameKey_;  // its file name, case-folded
  bool linked_ = false;  // it has other hard links
};

// The settings of one extract run that the rules and the failure report need.
struct TExtractSetup {
  const Options& options;
  CommandContext& context;
  const platform::TNameCodePage& names;
  std::string archive;       // as shown in messages
  std::string target;        // absolute, ending in the system's separator
  std::string shownPrefix;   // the folder as given, ending in "/" unless empty
  TArchiveFile archiveFile;  // the file the archive is read from
};

// One entry as the rules leave it.
struct TEntryTarget {
  std::string name;     // the entry's name in the archive (the component's path without target)
  bool below = false;   // the component's path lies below the target (the name is not rooted)
  std::string path;     // the output path; empty when the entry is refused
  std::string shown;    // the output path as shown, below the folder as given
  std::string label;    // the converted name, for the progress bar
  std::string refusal;  // the failure message when the entry is refused
};

// The refusal message for an entry name by the rules that need no file system (a byte the code
// page leaves undefined, a name no file can have, an unsafe name unless allowUnsafe), or "" and
// then, when asked for, the name converted to the system's. test refuses by these; extract by
// these and the folder links.
std::string NameRefusal(const platform::TNameCodePage& names, const std::string& name,
                        bool allowUnsafe, std::string* converted = nullptr);

// The rules for the output path the component made for an entry (target + name, or the name
// itself when it is rooted).
TEntryTarget CheckEntryTarget(const TExtractSetup& setup, const std::string& componentPath);

// The output path the component makes for an entry name.
std::string ComponentPathFor(const std::string& target, const std::string& name);

// Ends an extraction that failed with e; call from the catch block. Prints the paths written
// (as shown), removes the file at pending when removable is set and the failure arose once the
// file was being written, and reports the failure: as a truncated archive, returning normally,
// when the data of entry `current` was cut short by the end of the archive, else by rethrowing
// it in English, naming the file it concerns (pendingShown when it names none); an interrupt
// (EInterrupted) is rethrown as it is. made: folders made for the failed entry only, deepest
// first; they are removed too where RemoveEmptyFolders removes them, once its file has gone.
void EndFailedExtract(const std::exception& e, const TExtractSetup& setup, TProgressBar& bar,
                      const std::vector<std::string>& written, platform::ByteStream& source,
                      const std::string& current, const std::string& pending,
                      const std::string& pendingShown, bool removable,
                      const std::vector<std::string>& made);

// The failure reported for an entry whose file would replace a file that can be kept neither
// beside it nor in the temporary folder until the entry is whole (TSetAside): the entry is not
// written and the file stays as it is. shown: the path as shown.
std::string CannotKeepMessage(const std::string& shown);

// The folders on the way to path's folder that do not exist yet, deepest first (the ones that
// writing path would make).
std::vector<std::string> MissingFolders(const std::string& path);

// Removes each folder of `folders` (deepest first) below the target folder that is empty
// (platform::RemoveEmptyFolder); the target, made for the run, stays as a run leaves it.
void RemoveEmptyFolders(const std::vector<std::string>& folders, const std::string& target);

// Prints the paths written, as shown, one a line.
void PrintWritten(const TExtractSetup& setup, TProgressBar& bar,
                  const std::vector<std::string>& written);

// Reports what the walk's end rule hid.
void ReportWalkEnd(CommandContext& context, const std::string& archive, const TWalkEnd& end,
                   const expander::ArchiveHeader& header, const platform::TNameCodePage& names);

}  // namespace tools
