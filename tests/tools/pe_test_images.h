// Small hand-made PE32 images for the tests of the PE parsers and of the launcher's archive: the
// headers in the first 0x200 bytes, then the sections, optionally a resource tree among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/exe_format/le_bytes.h"
#include "tools/exe_format/pe_image.h"
#include "tools/exe_format/pe_resources.h"

namespace tools::testimages {

constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr size_t kPeOffset = 0x40;
constexpr size_t kOptionalHeader = kPeOffset + 24;
constexpr size_t kSectionTable = kOptionalHeader + 224;

struct TestSection {
  std::string name;
  std::vector<uint8_t> data;  // file data, padded to kFileAlignment
  uint32_t virtualSize;
};

// A PE32 image: the headers in the first 0x200 bytes, the sections one after the other from
// RVA 0x1000, then `overlay` after the section data. sections[resourceIndex] is announced as the
// resource directory when resourceIndex >= 0.
inline std::vector<uint8_t> MakeImage(const std::vector<TestSection>& sections, int resourceIndex,
                                      const std::vector<uint8_t>& overlay = {},
                                      uint32_t checkSum = 0, uint32_t sizeOfHeaders = 0x200) {
  std::vector<uint8_t> f(sizeOfHeaders, 0);
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, kPeOffset);
  f[kPeOffset] = 'P';
  f[kPeOffset + 1] = 'E';
  Put16(f, kPeOffset + 4, 0x14C);  // i386
  Put16(f, kPeOffset + 6, static_cast<uint16_t>(sections.size()));
  Put16(f, kPeOffset + 20, 224);  // SizeOfOptionalHeader
  Put16(f, kPeOffset + 22, 0x102);
  Put16(f, kOptionalHeader, 0x10B);
  Put32(f, kOptionalHeader + 16, 0x1000);  // AddressOfEntryPoint
  Put32(f, kOptionalHeader + 28, 0x400000);
  Put32(f, kOptionalHeader + 32, kSectionAlignment);
  Put32(f, kOptionalHeader + 36, kFileAlignment);
  Put32(f, kOptionalHeader + 60, sizeOfHeaders);
  Put32(f, kOptionalHeader + 64, checkSum);
  Put16(f, kOptionalHeader + 68, 3);
  Put32(f, kOptionalHeader + 92, 16);
  uint32_t rva = 0x1000;
  for (size_t i = 0; i < sections.size(); ++i) {
    const TestSection& s = sections[i];
    size_t h = kSectionTable + i * 40;
    for (size_t c = 0; c < s.name.size() && c < 8; ++c) f[h + c] = s.name[c];
    Put32(f, h + 8, s.virtualSize);
    Put32(f, h + 12, rva);
    Put32(f, h + 16, static_cast<uint32_t>(s.data.size()));
    Put32(f, h + 20, static_cast<uint32_t>(f.size()));
    Put32(f, h + 36, 0x40000040);
    if (static_cast<int>(i) == resourceIndex) {
      Put32(f, kOptionalHeader + 96 + 8 * 2, rva);
      Put32(f, kOptionalHeader + 96 + 8 * 2 + 4, s.virtualSize);
    }
    f.insert(f.end(), s.data.begin(), s.data.end());
    rva += (s.virtualSize + kSectionAlignment - 1) / kSectionAlignment * kSectionAlignment;
  }
  Put32(f, kOptionalHeader + 56, rva);  // SizeOfImage
  f.insert(f.end(), overlay.begin(), overlay.end());
  if (checkSum != 0) Put32(f, kOptionalHeader + 64, ComputePeChecksum(f, kOptionalHeader + 64));
  return f;
}

inline std::vector<uint8_t> Padded(std::vector<uint8_t> data) {
  data.resize((data.size() + kFileAlignment - 1) / kFileAlignment * kFileAlignment, 0);
  return data;
}

inline TestSection Text() {
  std::vector<uint8_t> code(0x180);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 7 + 1);
  return {".text", Padded(code), 0x180};
}

inline TestSection ResourceSection(const std::vector<PeResource>& resources, uint32_t rva) {
  std::vector<uint8_t> tree = BuildResourceTree(resources, rva);
  return {".rsrc", Padded(tree), static_cast<uint32_t>(tree.size())};
}

inline PeResource Resource(ResourceId type, ResourceId name, uint16_t language, std::string bytes) {
  PeResource r;
  r.type = type;
  r.name = name;
  r.language = language;
  r.data.assign(bytes.begin(), bytes.end());
  return r;
}

// A manifest (24/1) and a version resource (16/1) in US English, as resource compilers write them.
inline std::vector<PeResource> UsualResources() {
  return {Resource(ResourceId::Number(24), ResourceId::Number(1), 0x409, "<assembly/>"),
          Resource(ResourceId::Number(16), ResourceId::Number(1), 0x409, "VS_VERSION_INFO")};
}

inline PeResource Archive(const std::string& bytes) {
  return Resource(ResourceId::Name("TQUARNEL"), ResourceId::Name("MyArchiv"), 0, bytes);
}

inline std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

}  // namespace tools::testimages
