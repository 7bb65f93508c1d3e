// The file that an entry's file is about to replace, kept until the entry is written whole: it is
// moved to a new name beside it first, removed once the entry is complete, and moved back when the
// entry fails or is interrupted, so that a damaged entry never costs the file it was to replace.
// posix/set_aside.cpp and win32/set_aside.cpp move the files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fs.h"

namespace tools {

// True when the disk that holds path is known to have fewer than `size` bytes free.
inline bool TooLittleRoomBeside(const std::string& path, int64_t size) {
  const int64_t free = platform::FreeSpaceFor(path);
  return free >= 0 && free < size;
}

class TSetAside {
 public:
  TSetAside() = default;
  // A file still held goes back (the entry did not end whole).
  ~TSetAside() { Restore(); }
  TSetAside(const TSetAside&) = delete;
  TSetAside& operator=(const TSetAside&) = delete;

  // Drops a file held before, then keeps the file at path when the entry's file would replace
  // it (a regular file that is not read-only, or a link): moved to a new name beside it, or, on
  // POSIX where it cannot be moved (a folder that takes no new name, no room for a copy on its
  // disk, an owner the process cannot give a new file), copied to the temporary folder while the
  // entry's file is written over it in place. False when such a file stands there and can be
  // kept neither way: the entry must not be written. A regular file moved aside (POSIX) leaves an
  // empty file of its owner and permission bits at path (never set-user-ID or set-group-ID), which
  // the entry's file is written into as into the old file emptied in place.
  [[nodiscard]] bool Take(const std::string& path);
  // The entry's file is written over the old file in place (its copy is kept elsewhere): a failed
  // entry's file is not to be removed, Restore writes the old bytes back into it.
  bool InPlace() const { return copied_; }
  // The entry is whole: the old file goes.
  void Drop() noexcept;
  // The entry failed: the old file takes its path again, over whatever was written there.
  void Restore() noexcept;

 private:
  std::string path_;   // where the old file stood
  std::string aside_;  // where it is now, or its copy; empty when nothing is held
  // POSIX: aside_ is a copy of the file in the temporary folder, made where the file could not
  // be moved; the file itself is then written over in place, and these are its permission bits.
  bool copied_ = false;
  uint32_t keptMode_ = 0;
};

}  // namespace tools
