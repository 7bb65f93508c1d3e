// Module resources with FindResourceA/LoadResource. A named file is loaded as a data file: its
// resources are read without running any of its code.
#include <windows.h>

#include <new>

#include "platform/exceptions.h"
#include "platform/resources.h"

namespace platform {
namespace {

// The resource's bytes in the mapped module; they stay valid while the module is loaded.
Fault ResourceView(HMODULE module, const std::string& type, const std::string& name,
                   const uint8_t*& data, size_t& size) {
  HRSRC info = FindResourceA(module, name.c_str(), type.c_str());
  if (info == nullptr) return Fault(FaultKind::kResNotFound, name);
  HGLOBAL loaded = LoadResource(module, info);
  const void* locked = loaded ? LockResource(loaded) : nullptr;
  if (locked == nullptr) return Fault(FaultKind::kResNotFound, name);
  data = static_cast<const uint8_t*>(locked);
  size = SizeofResource(module, info);
  return Fault();
}

// A library loaded for one lookup, released on every way out.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& name)
      : module_(LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~LoadedLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  HMODULE Module() const { return module_; }

 private:
  HMODULE module_;
};

// A copy of a library's resource; a kLibraryNotLoaded fault when the file is no library.
Fault LibraryResourceCopy(const std::string& libName, const std::string& type,
                          const std::string& name, std::vector<uint8_t>& bytes) {
  LoadedLibrary library(libName);
  if (library.Module() == nullptr) return Fault(FaultKind::kLibraryNotLoaded, libName);
  const uint8_t* data = nullptr;
  size_t size = 0;
  RETURN_IF_FAULT(ResourceView(library.Module(), type, name, data, size));
  bytes.assign(data, data + size);
  return Fault();
}

}  // namespace

Result<std::unique_ptr<ByteStream>> OpenOwnResource(const std::string& type,
                                                    const std::string& name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  RETURN_IF_FAULT(ResourceView(GetModuleHandleA(nullptr), type, name, data, size));
  std::unique_ptr<ByteStream> stream(new (std::nothrow) TResourceStream(data, size));
  if (!stream) return Fault(FaultKind::kOutOfMemory);
  return stream;
}

Result<std::unique_ptr<ByteStream>> OpenLibraryResource(const std::string& libName,
                                                        const std::string& type,
                                                        const std::string& name) {
  std::vector<uint8_t> bytes;
  RETURN_IF_FAULT(LibraryResourceCopy(libName, type, name, bytes));
  std::unique_ptr<ByteStream> stream(new (std::nothrow) TResourceStream(std::move(bytes)));
  if (!stream) return Fault(FaultKind::kOutOfMemory);
  return stream;
}

#if defined(__cpp_exceptions)
std::vector<uint8_t> LoadOwnResource(const std::string& type, const std::string& name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (Fault fault = ResourceView(GetModuleHandleA(nullptr), type, name, data, size))
    RaisePlatformFault(fault);
  return std::vector<uint8_t>(data, data + size);
}

bool LoadLibraryResource(const std::string& libName, const std::string& type,
                         const std::string& name, std::vector<uint8_t>& bytes) {
  Fault fault = LibraryResourceCopy(libName, type, name, bytes);
  if (fault.Kind() == FaultKind::kLibraryNotLoaded) return false;
  if (fault) RaisePlatformFault(fault);
  return true;
}
#endif

}  // namespace platform
