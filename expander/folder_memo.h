// What one extraction run knows about folders, so that it does not ask the file system again
// what it has already learnt in this run: the folders it has found or created (they stay folders,
// since the run deletes no folder), and in the folders it created, the files it has created (no
// other file can exist there). Only an exact spelling of a folder counts as known; a file the run
// creates counts in every folder its spelling could name: a spelling with another case or code page
// letter, a short name, "." or "..", a trailing dot or space or "/" on Windows, or one that reaches
// the folders this run created through another path to the folder they were created in (relative,
// rooted, a link). A miss costs one query; a hit is never wrong as long as no other program deletes
// a folder or adds a file while the run goes on, or a link made beforehand points into a folder the
// run creates.
#pragma once

#include <map>
#include <string>

namespace expander {

class TFolderMemo {
 public:
  // Folder without its trailing separator, as CreateFolderPath climbs it.
  bool IsKnownFolder(const std::string& folder) const { return folders_.count(folder) != 0; }
  void NoteExistingFolder(const std::string& folder) { folders_.emplace(folder, TFolderFacts()); }
  void NoteCreatedFolder(const std::string& folder);

  // True when no file can exist at path: its folder was created by this run and no file of that
  // name (or one that may be taken for it) has been created in it since.
  bool NoFileCanExistAt(const std::string& path) const;
  // Before the run creates a file at path.
  void NoteFileCreation(const std::string& path);

 private:
  // What the run knows of one folder, under its exact spelling.
  struct TFolderFacts {
    // Created by this run: the loose key of its created part, the components from the first
    // folder this run created on its way down (the one below a folder that was there before).
    // Empty for a folder found.
    std::string CreatedPart;
    bool Tracked = false;  // created by this run, every file created in it is noted
  };
  // Every folder found or created. One map type for the three tables keeps the program small.
  std::map<std::string, TFolderFacts> folders_;
  // The tracked folders, by the loose key of their last component, a NUL and the folder.
  std::map<std::string, TFolderFacts> trackedByLast_;
  // The files created in tracked folders: the folder, a NUL and the loose key of the name.
  std::map<std::string, TFolderFacts> files_;
};

}  // namespace expander
