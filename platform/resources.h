// Module resources: the bytes of a resource looked up by type and name without regard to case,
// in the program's own executable or in a named file. Windows: FindResourceA/LoadResource, with
// LoadLibraryA for a named file. POSIX: the resource table that restable.h describes, appended
// to an ELF file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/stream.h"

namespace platform {

// A read-only stream over the resource of the given type and name in the own executable; an
// EResNotFound fault naming the resource when it is missing, EOutOfMemory when its bytes do not
// fit in memory (or, on POSIX, cannot be mapped). The stream reads the bytes where the system
// mapped them, without a copy: the loaded image on Windows, a read-only mapping of the
// resource's range of the file on POSIX.
[[nodiscard]] Result<std::unique_ptr<ByteStream>> OpenOwnResource(const std::string& type,
                                                                  const std::string& name);

// A read-only stream over the resource in the library file libName, which is released before
// the call returns (on Windows the stream holds a copy; on POSIX a mapping of the file's range). A kLibraryNotLoaded fault when the file cannot be
// loaded as a library; EResNotFound when it loads but lacks the resource.
[[nodiscard]] Result<std::unique_ptr<ByteStream>> OpenLibraryResource(const std::string& libName,
                                                                      const std::string& type,
                                                                      const std::string& name);

#if defined(__cpp_exceptions)
// Bytes of the resource of the given type and name in the own executable; EResNotFound naming
// the resource when it is missing.
std::vector<uint8_t> LoadOwnResource(const std::string& type, const std::string& name);

// Bytes of the resource in the library file libName. Returns false when the file cannot be
// loaded as a library; raises EResNotFound when it loads but lacks the resource. The library is
// released before the call returns.
bool LoadLibraryResource(const std::string& libName, const std::string& type,
                         const std::string& name, std::vector<uint8_t>& bytes);
#endif

}  // namespace platform
