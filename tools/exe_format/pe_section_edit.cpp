// Writing an image whose resource section carries a new tree.
#include <algorithm>

#include "tools/exe_format/le_bytes.h"
#include "tools/exe_format/pe_image.h"
#include "tools/exe_format/pe_resources.h"

namespace tools {
namespace {

// IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ, as resource compilers mark .rsrc.
constexpr uint32_t kResourceSectionFlags = 0x40000040u;

// A new resource section starts on a page boundary in the file as well as in memory. Wine maps a
// section from the file only when its file offset is page-aligned and otherwise reads it whole
// into private memory when the program starts: the whole archive of a launcher would be read
// before its window shows. Windows maps the image either way; the padding costs at most a page.
constexpr uint32_t kMappedPage = 0x1000;

uint32_t AlignUp(uint64_t value, uint32_t alignment) {
  uint64_t aligned = (value + alignment - 1) / alignment * alignment;
  if (aligned > 0xFFFFFFFFu) throw EBadImage("image would exceed 4 GiB");
  return static_cast<uint32_t>(aligned);
}

}  // namespace

std::vector<uint8_t> ReplacePeResources(const std::vector<uint8_t>& file,
                                        const std::vector<PeResource>& resources) {
  PeImage image = ParsePeImage(file);
  if (image.directoryCount <= kPeDirectoryResource) throw EBadImage("no resource data directory");
  if (image.sections.empty()) throw EBadImage("no sections");

  // Where the section data ends in the file; what follows (symbols, other data) is kept.
  uint64_t dataEnd = image.sizeOfHeaders;
  uint64_t firstData = UINT64_MAX;
  uint64_t imageEnd = 0;
  size_t lastByAddress = 0;
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const PeSection& s = image.sections[i];
    if (s.rawSize > 0) {
      dataEnd = std::max<uint64_t>(dataEnd, uint64_t{s.rawPointer} + s.rawSize);
      firstData = std::min<uint64_t>(firstData, s.rawPointer);
    }
    imageEnd = std::max<uint64_t>(imageEnd,
                                  uint64_t{s.virtualAddress} + std::max(s.virtualSize, s.rawSize));
    if (s.virtualAddress >= image.sections[lastByAddress].virtualAddress) lastByAddress = i;
  }
  if (dataEnd > file.size()) throw EBadImage("section data beyond the end of the file");

  uint32_t oldRva = 0, oldSize = 0;
  GetDataDirectory(file, image, kPeDirectoryResource, oldRva, oldSize);
  const PeSection& last = image.sections[lastByAddress];
  bool inPlace = oldRva != 0 && oldRva == last.virtualAddress && last.rawSize > 0 &&
                 uint64_t{last.rawPointer} + last.rawSize == dataEnd;

  std::vector<uint8_t> out;
  size_t header = 0;  // offset of the section header to fill in
  PeSection section;
  if (inPlace) {
    section = last;
    header = image.sectionTable + lastByAddress * kPeSectionHeaderSize;
    out.assign(file.begin(), file.begin() + section.rawPointer);
  } else {
    header = image.sectionTable + image.sections.size() * kPeSectionHeaderSize;
    uint64_t headerEnd = uint64_t{header} + kPeSectionHeaderSize;
    bool room = headerEnd <= image.sizeOfHeaders && headerEnd <= firstData &&
                headerEnd <= file.size() &&
                std::all_of(file.begin() + header, file.begin() + headerEnd,
                            [](uint8_t b) { return b == 0; });
    if (!room || image.sections.size() >= 0xFFFF)
      throw EBadImage("no room for another section header");
    section.name = ".rsrc";
    section.virtualAddress = AlignUp(imageEnd, image.sectionAlignment);
    section.rawPointer = AlignUp(dataEnd, std::max(image.fileAlignment, kMappedPage));
    section.characteristics = kResourceSectionFlags;
    out.assign(file.begin(), file.begin() + dataEnd);
    out.resize(section.rawPointer, 0);
    Put16(out, image.fileHeader + kPeNumberOfSections,
          static_cast<uint16_t>(image.sections.size() + 1));
    // The old tree stays where it is (sections after it cannot move), but under another name:
    // tools that look for the section ".rsrc" by name must find the new one.
    for (size_t i = 0; i < image.sections.size(); ++i)
      if (image.sections[i].name == ".rsrc") {
        static const char kOldName[kPeSectionNameSize] = {'.', 'o', 'l', 'd', 'r', 's', 'r', 'c'};
        std::copy(kOldName, kOldName + kPeSectionNameSize,
                  out.begin() + image.sectionTable + i * kPeSectionHeaderSize);
      }
  }

  std::vector<uint8_t> tree = BuildResourceTree(resources, section.virtualAddress);
  section.virtualSize = static_cast<uint32_t>(tree.size());
  section.rawSize = AlignUp(tree.size(), image.fileAlignment);
  out.insert(out.end(), tree.begin(), tree.end());
  out.resize(uint64_t{section.rawPointer} + section.rawSize, 0);
  uint64_t newDataEnd = out.size();
  out.insert(out.end(), file.begin() + dataEnd, file.end());

  // The section header.
  for (size_t i = 0; i < kPeSectionNameSize; ++i)
    out[header + i] = i < section.name.size() ? section.name[i] : 0;
  Put32(out, header + kPeSectionVirtualSize, section.virtualSize);
  Put32(out, header + kPeSectionVirtualAddress, section.virtualAddress);
  Put32(out, header + kPeSectionSizeOfRawData, section.rawSize);
  Put32(out, header + kPeSectionPointerToRawData, section.rawPointer);
  Put32(out, header + kPeSectionCharacteristics, section.characteristics);

  // The image size, the resource directory, the moved data after the sections.
  uint64_t end =
      std::max<uint64_t>(imageEnd, uint64_t{section.virtualAddress} + section.virtualSize);
  Put32(out, image.SizeOfImageOffset(), AlignUp(end, image.sectionAlignment));
  Put32(out, image.DataDirectoryOffset(kPeDirectoryResource), section.virtualAddress);
  Put32(out, image.DataDirectoryOffset(kPeDirectoryResource) + 4, section.virtualSize);
  int64_t shift = static_cast<int64_t>(newDataEnd) - static_cast<int64_t>(dataEnd);
  uint32_t symbols = Get32(out, image.fileHeader + kPePointerToSymbolTable);
  if (symbols != 0 && symbols >= dataEnd)
    Put32(out, image.fileHeader + kPePointerToSymbolTable, static_cast<uint32_t>(symbols + shift));
  if (image.directoryCount > kPeDirectorySecurity) {
    // A signature covers the old bytes; a stale one would only make the file look tampered with.
    Put32(out, image.DataDirectoryOffset(kPeDirectorySecurity), 0);
    Put32(out, image.DataDirectoryOffset(kPeDirectorySecurity) + 4, 0);
  }
  // Set even where the stub left it 0: signing tools and scanners compare it with the file.
  Put32(out, image.CheckSumOffset(), ComputePeChecksum(out, image.CheckSumOffset()));
  return out;
}

}  // namespace tools
