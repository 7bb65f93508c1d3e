// Parsing of PE headers with bounds checks.
#include "tools/exe_format/pe_image.h"

#include "tools/exe_format/le_bytes.h"

namespace tools {
namespace {

constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr size_t kDosHeaderSize = 0x40;
constexpr size_t kDosPeOffset = 0x3C;  // e_lfanew: u32 file offset of "PE\0\0"

// at is checked first, so fileSize - at cannot underflow, and at + length is never computed where
// it could overflow.
bool Has(size_t fileSize, size_t at, size_t length) {
  return at <= fileSize && length <= fileSize - at;
}

// A result of 0 means no PE image. A real signature can never sit at offset 0, because those bytes
// must be "MZ".
size_t PeSignatureOffset(ByteSource& file) {
  if (!Has(file.Size(), 0, kDosHeaderSize)) return 0;
  uint8_t dos[kDosHeaderSize];
  file.ReadAt(0, dos, sizeof dos);
  if (dos[0] != 'M' || dos[1] != 'Z') return 0;
  // e_lfanew is taken as it stands; the Has check below keeps the four signature bytes inside the
  // file.
  size_t pe = platform::GetLe32(dos + kDosPeOffset);
  if (!Has(file.Size(), pe, 4)) return 0;
  uint8_t signature[4];
  file.ReadAt(pe, signature, sizeof signature);
  if (signature[0] != 'P' || signature[1] != 'E' || signature[2] != 0 || signature[3] != 0)
    return 0;
  return pe;
}

}  // namespace

EBadImage::EBadImage(const std::string& why) : Exception("not a usable PE image: " + why) {}

bool LooksLikePe(const std::vector<uint8_t>& file) {
  MemorySource source(file);
  return PeSignatureOffset(source) != 0;
}

PeImage ParsePeImage(const std::vector<uint8_t>& file) {
  MemorySource source(file);
  return ParsePeImage(source);
}

PeImage ParsePeImage(ByteSource& file) {
  size_t pe = PeSignatureOffset(file);
  if (pe == 0) throw EBadImage("no PE signature");
  PeImage image;
  image.fileHeader = pe + 4;
  if (!Has(file.Size(), image.fileHeader, kPeFileHeaderSize))
    throw EBadImage("file header cut short");
  uint16_t sectionCount = file.Get16(image.fileHeader + kPeNumberOfSections);
  image.optionalHeaderSize = file.Get16(image.fileHeader + kPeSizeOfOptionalHeader);
  image.optionalHeader = image.fileHeader + kPeFileHeaderSize;
  // At least 2 bytes are needed so that the magic can be read.
  if (!Has(file.Size(), image.optionalHeader, image.optionalHeaderSize) ||
      image.optionalHeaderSize < 2)
    throw EBadImage("optional header cut short");
  // The optional header is fetched once, and every field below is decoded from this copy.
  std::vector<uint8_t> optional = file.Bytes(image.optionalHeader, image.optionalHeaderSize);
  uint16_t magic = Get16(optional, 0);
  size_t directoriesAt = 0;
  if (magic == kMagicPe32)
    directoriesAt = kPe32DataDirectories;
  else if (magic == kMagicPe32Plus)
    directoriesAt = kPe32PlusDataDirectories;
  else
    throw EBadImage("unknown optional header magic");
  if (image.optionalHeaderSize < directoriesAt) throw EBadImage("optional header too small");
  image.sectionAlignment = Get32(optional, kPeSectionAlignment);
  image.fileAlignment = Get32(optional, kPeFileAlignment);
  image.sizeOfHeaders = Get32(optional, kPeSizeOfHeaders);
  // NumberOfRvaAndSizes is the u32 just before the data directory array, which starts at
  // directoriesAt.
  image.directoryCount = Get32(optional, directoriesAt - 4);
  image.dataDirectories = image.optionalHeader + directoriesAt;
  // The count is clamped to the entries that fit after directoriesAt and to 16. Each entry is 8
  // bytes (rva at +0, size at +4), so 128 bytes after directoriesAt leave room for 16.
  size_t room = (image.optionalHeaderSize - directoriesAt) / kPeDataDirectorySize;
  if (image.directoryCount > room) image.directoryCount = static_cast<uint32_t>(room);
  if (image.directoryCount > 16) image.directoryCount = 16;
  // The test rejects 0 as well as any value with more than one bit set.
  auto powerOfTwo = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  if (!powerOfTwo(image.fileAlignment) || !powerOfTwo(image.sectionAlignment))
    throw EBadImage("alignment is not a power of two");

  image.sectionTable = image.optionalHeader + image.optionalHeaderSize;
  // sectionCount is widened so the table's byte length is computed in size_t.
  if (!Has(file.Size(), image.sectionTable, size_t{sectionCount} * kPeSectionHeaderSize))
    throw EBadImage("section table cut short");
  std::vector<uint8_t> table =
      file.Bytes(image.sectionTable, size_t{sectionCount} * kPeSectionHeaderSize);
  for (uint16_t i = 0; i < sectionCount; ++i) {
    size_t h = i * kPeSectionHeaderSize;
    PeSection s;
    size_t nameLength = 0;
    while (nameLength < kPeSectionNameSize && table[h + nameLength] != 0) ++nameLength;
    s.name.assign(reinterpret_cast<const char*>(&table[h]), nameLength);
    s.virtualSize = Get32(table, h + kPeSectionVirtualSize);
    s.virtualAddress = Get32(table, h + kPeSectionVirtualAddress);
    s.rawSize = Get32(table, h + kPeSectionSizeOfRawData);
    s.rawPointer = Get32(table, h + kPeSectionPointerToRawData);
    s.characteristics = Get32(table, h + kPeSectionCharacteristics);
    image.sections.push_back(s);
  }
  return image;
}

void GetDataDirectory(const std::vector<uint8_t>& file, const PeImage& image, int i, uint32_t& rva,
                      uint32_t& size) {
  MemorySource source(file);
  GetDataDirectory(source, image, i, rva, size);
}

void GetDataDirectory(ByteSource& file, const PeImage& image, int i, uint32_t& rva,
                      uint32_t& size) {
  // The outputs are zeroed first, so an index outside the directory count reads as rva 0, size 0.
  rva = size = 0;
  if (i < 0 || static_cast<uint32_t>(i) >= image.directoryCount) return;
  rva = file.Get32(image.DataDirectoryOffset(i));
  size = file.Get32(image.DataDirectoryOffset(i) + 4);
}

// The first section whose raw data holds the whole range [rva, rva + length) is used. A range that
// reaches into the part covered only by virtualSize is not found. The 64-bit sums cannot wrap.
bool RvaToOffset(const PeImage& image, size_t fileSize, uint32_t rva, uint32_t length,
                 size_t& offset) {
  for (const PeSection& s : image.sections) {
    if (rva < s.virtualAddress) continue;
    uint64_t inSection = uint64_t{rva} - s.virtualAddress;
    uint64_t end = inSection + length;
    if (end > s.rawSize) continue;
    uint64_t at = uint64_t{s.rawPointer} + inSection;
    // If the chosen section's raw data runs past the file, the result is false at once; later
    // sections are not tried.
    if (at + length > fileSize) return false;
    offset = static_cast<size_t>(at);
    return true;
  }
  return false;
}

// 16-bit little-endian words are summed with the carry folded back after every step, and an odd
// final byte is paired with zero. The file length is then added. For example, 0xFFFF + 0x0002 =
// 0x10001 folds to 0x0002.
uint32_t ComputePeChecksum(const std::vector<uint8_t>& file, size_t checkSumOffset) {
  // The field itself counts as zero, wherever it lies relative to the 16-bit words.
  auto byteAt = [&](size_t i) -> uint32_t {
    if (i >= file.size() || (i >= checkSumOffset && i < checkSumOffset + 4)) return 0;
    return file[i];
  };
  uint64_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 2) {
    sum += byteAt(i) | (byteAt(i + 1) << 8);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + file.size());
}

}  // namespace tools
