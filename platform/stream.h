// Byte streams: the abstract ByteStream and its file, memory and resource variants.
//
// Read delivers what it can and returns the count (fewer at the end, never an error). Write
// returns the count taken. TryWriteBuffer is the write-all that gives an EWriteError fault on a
// short write; TryReadBuffer and TryCopyFrom give an EReadError fault when the source delivers
// fewer bytes than asked. In builds with exceptions, ReadBuffer, WriteBuffer, CopyFrom and the
// TFileStream constructor raise the same failures as exceptions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace platform {

enum class SeekOrigin { soBeginning, soCurrent, soEnd };

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  ByteStream() = default;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // Reads up to count bytes; returns the number delivered (0 at the end).
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Writes up to count bytes; returns the number taken.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Moves the position; returns the new absolute position, or -1 with the position unchanged
  // when it cannot be moved there (before the start, for one). A memory stream may be moved
  // beyond its end: reading there delivers nothing, writing there fills the gap with zeros.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, SeekOrigin::soCurrent); }
  int64_t Size();

  // Reads exactly count bytes, or an EReadError fault.
  [[nodiscard]] Fault TryReadBuffer(void* buffer, int32_t count);
  // Writes all count bytes, or an EWriteError fault.
  [[nodiscard]] Fault TryWriteBuffer(const void* buffer, int32_t count);
  // Copies exactly count bytes from source to this stream, in blocks; an EReadError fault when
  // the source delivers fewer, an EWriteError fault when this stream takes fewer. From a source
  // that holds its bytes in memory (HeldBytes) the bytes are written from there in large pieces,
  // with the same result: the whole blocks before a short end, then the EReadError fault.
  [[nodiscard]] Fault TryCopyFrom(ByteStream& source, int64_t count);
  // The bytes from the current position to the end when the stream holds them in memory, with
  // their count in available; null (the default) when it does not.
  virtual const uint8_t* HeldBytes(int64_t& available) {
    available = 0;
    return nullptr;
  }

#if defined(__cpp_exceptions)
  // The same, raising the fault as its exception; CopyFrom returns count.
  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
  int64_t CopyFrom(ByteStream& source, int64_t count);
#endif
};

// A stream over a file. fmCreate: read and write, no sharing, an existing file is replaced
// (EFCreateError when it cannot be created; a read-only file is never replaced). fmOpenRead:
// an existing file, read only, others may read (EFOpenError, an EFCreateError, naming the path
// when it cannot be opened). fmCreateEntry: fmCreate for the files an archive's entries become;
// on POSIX the last component of the path is then never followed: a symbolic link, FIFO or
// socket there is replaced by the file (a device is refused), so that an entry neither writes
// through a link to a file elsewhere nor hangs on a FIFO. fmCreate writes into what it finds.
// fmCreateEntryWritable: fmCreateEntry for a path where the caller has just found that no
// read-only file is in the way (there is no file, or one it could open for writing); Windows
// then does not ask for the path's attributes a second time.
// fmOpenReadFile: fmOpenRead for a file whose bytes are taken as they stand, such as one to be
// packed: on POSIX the open does not wait for a FIFO's writer, and anything but a regular file
// at the path (a FIFO, device, socket or folder) is refused (errno EISDIR for a folder, else
// ENODEV). Windows opens it as fmOpenRead.
class TFileStream : public ByteStream {
 public:
  enum Mode { fmCreate, fmOpenRead, fmCreateEntry, fmCreateEntryWritable, fmOpenReadFile };
  // A stream with no file yet: Open gives it one.
  TFileStream() noexcept;
  // Creates or opens the file; on a fault the stream stays without a file.
  [[nodiscard]] Fault Open(const std::string& path, Mode mode);
#if defined(__cpp_exceptions)
  // Creates or opens the file, raising EFCreateError or EFOpenError.
  TFileStream(const std::string& path, Mode mode);
#endif
  ~TFileStream() override;
  // Closes the file; the stream is then without one again.
  void Close() noexcept;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  // The OS handle (a HANDLE on Windows, a file descriptor on POSIX), for SetFileDate.
  intptr_t Handle() const noexcept {
    return handle_;
  }

 private:
  intptr_t handle_;
};

// A growable stream in memory.
class TMemoryStream : public ByteStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  const std::vector<uint8_t>& Bytes() const noexcept { return data_; }
  std::vector<uint8_t>& Bytes() noexcept { return data_; }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};

// A read-only stream over the bytes of a module resource (see resources.h): its own copy, or
// memory that outlives the stream (a resource of the own executable on Windows). Writing takes
// nothing.
class TResourceStream : public ByteStream {
 public:
  explicit TResourceStream(std::vector<uint8_t> bytes)
      : owned_(std::move(bytes)), data_(owned_.data()), size_(owned_.size()) {}
  TResourceStream(const uint8_t* data, size_t size) noexcept : data_(data), size_(size) {}

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  const uint8_t* HeldBytes(int64_t& available) override;

 private:
  std::vector<uint8_t> owned_;
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace platform
