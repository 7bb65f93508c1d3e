// The Authenticode signature of a PE image: a certificate table that the security data
// directory (index 4) points at by file offset, outside every section, normally the last bytes of
// the file (each certificate 8-aligned). A signature covers the image as it was signed, so an image
// that is changed must lose it; a signing tool then adds a new one.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/exe_format/pe_image.h"

namespace tools {

// True when the image's security directory names a certificate table.
bool HasPeSignature(const std::vector<uint8_t>& file);

// Removes the signature: the certificate table is cut off when it ends the file and the security
// directory is cleared, so that no stale signature and no dead bytes remain. False when the image
// was not signed. The checksum is not updated; the caller writes the image anyway.
bool RemovePeSignature(std::vector<uint8_t>& file);

}  // namespace tools
