// Finding and removing the certificate table of a PE image.
#include "tools/exe_format/pe_signature.h"

#include <algorithm>

#include "tools/exe_format/le_bytes.h"

namespace tools {
namespace {

// Where the section data ends: a certificate table lies behind it.
uint64_t SectionDataEnd(const PeImage& image) {
  uint64_t end = image.sizeOfHeaders;
  for (const PeSection& s : image.sections)
    if (s.rawSize > 0) end = std::max<uint64_t>(end, uint64_t{s.rawPointer} + s.rawSize);
  return end;
}

}  // namespace

bool HasPeSignature(const std::vector<uint8_t>& file) {
  const PeImage image = ParsePeImage(file);
  uint32_t offset = 0, size = 0;
  GetDataDirectory(file, image, kPeDirectorySecurity, offset, size);
  return offset != 0 && size != 0;
}

bool RemovePeSignature(std::vector<uint8_t>& file) {
  const PeImage image = ParsePeImage(file);
  uint32_t offset = 0, size = 0;
  GetDataDirectory(file, image, kPeDirectorySecurity, offset, size);
  if (offset == 0 || size == 0) return false;
  Put32(file, image.DataDirectoryOffset(kPeDirectorySecurity), 0);
  Put32(file, image.DataDirectoryOffset(kPeDirectorySecurity) + 4, 0);
  // Only a table that ends the file, behind the sections, is certainly the signature's alone;
  // anything else there may belong to another tool and stays.
  const uint64_t end = uint64_t{offset} + size;
  const uint64_t dataEnd = SectionDataEnd(image);
  if (offset < dataEnd || end > file.size() || (end + 7) / 8 * 8 < file.size()) return true;
  // The zeros that a signing tool may have put before the table to align it stay: they cannot
  // be told from data of the file's own.
  file.resize(offset);
  return true;
}

}  // namespace tools
