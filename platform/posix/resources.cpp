// Module resources on POSIX: the resource table (restable.h) at the end of an ELF file, read
// piecewise, and the resource's bytes mapped read-only where they lie in the file, so that a
// large archive is neither loaded whole nor copied.
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/exceptions.h"
#include "platform/posix/native_path.h"
#include "platform/resources.h"
#include "platform/restable.h"

namespace platform {
namespace {

constexpr unsigned char kElfMagic[4] = {0x7F, 'E', 'L', 'F'};

// An open file descriptor, closed on every way out.
class FileHandle {
 public:
  explicit FileHandle(const std::string& nativePath)
      : fd_(open(nativePath.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Fd() const { return fd_; }

  // Reads exactly count bytes at offset; false on a short read.
  bool ReadAt(uint64_t offset, void* buffer, size_t count) const {
    size_t done = 0;
    while (done < count) {
      ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, count - done,
                        static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

// A read-only mapping of a range of a file, released with the stream that reads it. The
// mapping outlives the file descriptor it was made from.
class MappedResourceStream : public TResourceStream {
 public:
  MappedResourceStream(void* mapping, size_t mappingSize, const uint8_t* data, size_t size)
      : TResourceStream(data, size), mapping_(mapping), mappingSize_(mappingSize) {}
  ~MappedResourceStream() override {
    if (mapping_ != nullptr) munmap(mapping_, mappingSize_);
  }

 private:
  void* mapping_;
  size_t mappingSize_;
};

// Where the resource lies in the open file; an EResNotFound fault naming it when it is not
// there.
Fault FindResourceInFile(const FileHandle& file, const std::string& type, const std::string& name,
                         ResourceEntry& found) {
  const Fault notFound(FaultKind::kResNotFound, name);
  struct stat st;
  if (file.Fd() < 0 || fstat(file.Fd(), &st) != 0) return notFound;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  uint8_t last[kResourceTrailerSize];
  ResourceTrailer trailer;
  if (size < kResourceTrailerSize ||
      !file.ReadAt(size - kResourceTrailerSize, last, kResourceTrailerSize) ||
      !ParseResourceTrailer(last, size, trailer))
    return notFound;
  std::vector<uint8_t> table(
      static_cast<size_t>(size - kResourceTrailerSize - trailer.tableOffset));
  std::vector<ResourceEntry> entries;
  if (!file.ReadAt(trailer.tableOffset, table.data(), table.size()) ||
      !ParseResourceEntries(table.data(), table.size(), trailer, entries))
    return notFound;
  const ResourceEntry* entry = FindResourceEntry(entries, type, name);
  if (entry == nullptr) return notFound;
  found = *entry;
  return Fault();
}

// The bytes of the resource in the open file, copied (the raising surface hands out a vector).
Fault ResourceFromFile(const FileHandle& file, const std::string& type, const std::string& name,
                       std::vector<uint8_t>& bytes) {
  ResourceEntry entry;
  RETURN_IF_FAULT(FindResourceInFile(file, type, name, entry));
  // The one allocation whose size comes from the file: its failure is a fault of its own.
  try {
    bytes.resize(entry.size);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::kOutOfMemory);
  }
  if (!file.ReadAt(entry.offset, bytes.data(), bytes.size()))
    return Fault(FaultKind::kResNotFound, name);
  return Fault();
}

// A stream over the resource's bytes mapped from the open file; EOutOfMemory when the range
// cannot be mapped (no address space left for it).
Result<std::unique_ptr<ByteStream>> MappedResource(const FileHandle& file, const std::string& type,
                                                   const std::string& name) {
  ResourceEntry entry;
  RETURN_IF_FAULT(FindResourceInFile(file, type, name, entry));
  std::unique_ptr<ByteStream> stream;
  if (entry.size == 0) {
    stream.reset(new (std::nothrow) TResourceStream(nullptr, 0));
  } else {
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t start = entry.offset - entry.offset % page;
    const uint64_t length = entry.offset - start + entry.size;
    if (length > SIZE_MAX) return Fault(FaultKind::kOutOfMemory);
    void* mapping = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, file.Fd(),
                         static_cast<off_t>(start));
    if (mapping == MAP_FAILED) return Fault(FaultKind::kOutOfMemory);
    const uint8_t* data = static_cast<const uint8_t*>(mapping) + (entry.offset - start);
    stream.reset(new (std::nothrow)
                     MappedResourceStream(mapping, static_cast<size_t>(length), data, entry.size));
    if (!stream) munmap(mapping, static_cast<size_t>(length));
  }
  if (!stream) return Fault(FaultKind::kOutOfMemory);
  return stream;
}

// Whether the native path names a regular file (checked before it is opened: a FIFO would
// block the open).
bool IsRegularFile(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the file opened from libName is an ELF file; a kLibraryNotLoaded fault when it is
// none.
Fault CheckLibraryFile(const std::string& libName, const FileHandle& file) {
  const Fault notLoaded(FaultKind::kLibraryNotLoaded, libName);
  unsigned char magic[4];
  if (file.Fd() < 0 || !file.ReadAt(0, magic, sizeof magic) ||
      std::memcmp(magic, kElfMagic, sizeof magic) != 0)
    return notLoaded;
  return Fault();
}

// The resource of an ELF library file; a kLibraryNotLoaded fault when the file is none.
Fault LibraryResourceBytes(const std::string& libName, const std::string& type,
                           const std::string& name, std::vector<uint8_t>& bytes) {
  std::string native = posix::NativePath(libName);
  if (!IsRegularFile(native)) return Fault(FaultKind::kLibraryNotLoaded, libName);
  FileHandle file(native);
  RETURN_IF_FAULT(CheckLibraryFile(libName, file));
  return ResourceFromFile(file, type, name, bytes);
}

}  // namespace

Result<std::unique_ptr<ByteStream>> OpenOwnResource(const std::string& type,
                                                    const std::string& name) {
  return MappedResource(FileHandle("/proc/self/exe"), type, name);
}

Result<std::unique_ptr<ByteStream>> OpenLibraryResource(const std::string& libName,
                                                        const std::string& type,
                                                        const std::string& name) {
  std::string native = posix::NativePath(libName);
  if (!IsRegularFile(native)) return Fault(FaultKind::kLibraryNotLoaded, libName);
  FileHandle file(native);
  RETURN_IF_FAULT(CheckLibraryFile(libName, file));
  return MappedResource(file, type, name);
}

std::vector<uint8_t> LoadOwnResource(const std::string& type, const std::string& name) {
  std::vector<uint8_t> bytes;
  if (Fault fault = ResourceFromFile(FileHandle("/proc/self/exe"), type, name, bytes))
    RaisePlatformFault(fault);
  return bytes;
}

bool LoadLibraryResource(const std::string& libName, const std::string& type,
                         const std::string& name, std::vector<uint8_t>& bytes) {
  Fault fault = LibraryResourceBytes(libName, type, name, bytes);
  if (fault.Kind() == FaultKind::kLibraryNotLoaded) return false;
  if (fault) RaisePlatformFault(fault);
  return true;
}

}  // namespace platform
