// TEntryFile: the output file of one entry and the guard of how its writing ends, shared by
// ExtractArchive and every other writer of entries that must end them the same way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/stream.h"

namespace expander {

// The output file of one entry, and the guard of its three endings. Success (Complete): the date
// is set through the open handle, the file is closed, then it gets its attribute bits. A missing
// key (Discard): the file is closed and deleted, no attributes. Any other ending, a fault or an
// exception of an event handler passing through (the destructor): the file keeps the bytes
// written so far, is closed and gets its attribute bits, but not its date.
class TEntryFile {
 public:
  TEntryFile(const std::string& path, uint16_t attributes) : path_(path), attributes_(attributes) {}
  TEntryFile(const TEntryFile&) = delete;
  TEntryFile& operator=(const TEntryFile&) = delete;
  ~TEntryFile() { CloseAndSetAttributes(); }

  // writableKnown: the free-space test has just found no read-only file at the path.
  [[nodiscard]] platform::Fault Create(bool writableKnown) {
    // fmCreateEntry: on POSIX a link or FIFO at the path is replaced, never followed.
    platform::Fault fault =
        stream_.Open(path_, writableKnown ? platform::TFileStream::fmCreateEntryWritable
                                          : platform::TFileStream::fmCreateEntry);
    open_ = !fault;
    return fault;
  }
  platform::TFileStream& Stream() noexcept { return stream_; }

  void Complete(uint32_t fileDate) {
    // The date goes through the open handle after the last write: no later write can change it
    // and the file need not be opened a second time. FileDate is local time; a failure is
    // ignored.
    platform::SetFileDate(stream_, fileDate);
    CloseAndSetAttributes();
  }

  // A locked entry's bytes are not to be left behind without the key.
  void Discard() {
    if (!open_) return;
    open_ = false;
    stream_.Close();
    platform::DeleteFileAt(path_);
  }

 private:
  // Attributes come last, after the close: once the read-only bit is set nothing more may be
  // written to the file, and the close itself must not be what fails.
  void CloseAndSetAttributes() {
    if (!open_) return;
    open_ = false;
    stream_.Close();
    platform::SetFileAttributesOf(path_, attributes_);  // a failure is ignored
  }

  const std::string& path_;
  const uint16_t attributes_;
  platform::TFileStream stream_;
  bool open_ = false;
};

}  // namespace expander
