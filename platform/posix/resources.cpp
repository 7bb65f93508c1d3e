// Module resources on POSIX: the resource table (restable.h) at the end of an ELF file, read
// piecewise so that a large executable is not loaded whole.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The bytes of the resource in the open file; an EResNotFound fault naming it when it is not
// there, EOutOfMemory when its bytes do not fit in memory.
Fault ResourceFromFile(const FileHandle& file, const std::string& type, const std::string& name,
                       std::vector<uint8_t>& bytes) {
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
  // The one allocation whose size comes from the file: its failure is a fault of its own.
  try {
    bytes.resize(entry->size);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::kOutOfMemory);
  }
  if (!file.ReadAt(entry->offset, bytes.data(), bytes.size())) return notFound;
  return Fault();
}

// The resource of an ELF library file; a kLibraryNotLoaded fault when the file is none.
Fault LibraryResourceBytes(const std::string& libName, const std::string& type,
                           const std::string& name, std::vector<uint8_t>& bytes) {
  std::string native = posix::NativePath(libName);
  struct stat st;
  const Fault notLoaded(FaultKind::kLibraryNotLoaded, libName);
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return notLoaded;
  FileHandle file(native);
  unsigned char magic[4];
  if (file.Fd() < 0 || !file.ReadAt(0, magic, sizeof magic) ||
      std::memcmp(magic, kElfMagic, sizeof magic) != 0)
    return notLoaded;
  return ResourceFromFile(file, type, name, bytes);
}

// A stream that owns the bytes.
Result<std::unique_ptr<ByteStream>> StreamOver(std::vector<uint8_t>&& bytes) {
  std::unique_ptr<ByteStream> stream(new (std::nothrow) TResourceStream(std::move(bytes)));
  if (!stream) return Fault(FaultKind::kOutOfMemory);
  return stream;
}

}  // namespace

Result<std::unique_ptr<ByteStream>> OpenOwnResource(const std::string& type,
                                                    const std::string& name) {
  std::vector<uint8_t> bytes;
  RETURN_IF_FAULT(ResourceFromFile(FileHandle("/proc/self/exe"), type, name, bytes));
  return StreamOver(std::move(bytes));
}

Result<std::unique_ptr<ByteStream>> OpenLibraryResource(const std::string& libName,
                                                        const std::string& type,
                                                        const std::string& name) {
  std::vector<uint8_t> bytes;
  RETURN_IF_FAULT(LibraryResourceBytes(libName, type, name, bytes));
  return StreamOver(std::move(bytes));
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
