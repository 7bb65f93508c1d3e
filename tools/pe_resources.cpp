// Reading, laying out and replacing the resource tree of a PE image.
#include "tools/pe_resources.h"

#include <algorithm>
#include <map>

#include "tools/le_bytes.h"
#include "tools/pe_image.h"

namespace tools {
namespace {

// The high bit has two uses in a directory entry: in the first field it marks a name given as a
// string offset rather than a number, and in the second it marks a subdirectory rather than a data
// entry.
constexpr uint32_t kHighBit = 0x80000000u;
// A directory header is 16 bytes, with its named-entry count at +12 and its numbered-entry count
// at +14; its 8-byte entries follow it directly.
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
// A data entry holds the data's RVA at +0, its size at +4 and its code page at +8.
constexpr size_t kDataEntrySize = 16;
// A real tree holds a few dozen resources; these bounds only stop a hostile tree whose
// directories point at each other from multiplying into millions of leaves.
constexpr size_t kMaxEntriesVisited = size_t{1} << 20;
// Caps the number of leaves ReadPeResources collects, checked before each one is added.
constexpr size_t kMaxResources = 65536;
// IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ, as resource compilers mark .rsrc.
constexpr uint32_t kResourceSectionFlags = 0x40000040u;

// The sum is taken in 64 bits so it cannot wrap; e.g. value 0x1234 with alignment 0x200 gives
// (0x1234 + 0x1FF) / 0x200 * 0x200 = 0x1400.
uint32_t AlignUp(uint64_t value, uint32_t alignment) {
  uint64_t aligned = (value + alignment - 1) / alignment * alignment;
  if (aligned > 0xFFFFFFFFu) throw EBadImage("image would exceed 4 GiB");
  return static_cast<uint32_t>(aligned);
}

// Only a to z are folded, so name matching ignores case for ASCII letters alone.
char16_t UpperAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c;
}

// Reads the tree through RVAs relative to its start, checking every access.
class TreeReader {
 public:
  // base is the RVA of the tree's root directory; every offset this reader is given is relative to
  // it.
  TreeReader(ByteSource& file, const PeImage& image, uint32_t base)
      : file_(file), image_(image), base_(base) {}

  // Maps a tree-relative range of length bytes to a file offset, throwing when the offset exceeds
  // 0x7FFFFFFF or RvaToOffset refuses the range.
  size_t At(uint64_t offset, uint32_t length) const {
    size_t at = 0;
    if (offset > 0x7FFFFFFFu ||
        !RvaToOffset(image_, file_.Size(), static_cast<uint32_t>(base_ + offset), length, at))
      throw EBadImage("resource directory out of bounds");
    return at;
  }

  // Entries of the directory at offset: (id, offset-with-flag) pairs.
  std::vector<std::pair<ResourceId, uint32_t>> Entries(uint32_t offset) {
    size_t h = At(offset, kDirectoryHeaderSize);
    // The named and numbered counts are both 16-bit, so one directory lists at most 131070
    // entries.
    size_t count = size_t{file_.Get16(h + 12)} + file_.Get16(h + 14);
    // visited_ adds up over every call on this reader, so a loop of directories fails once the
    // total passes kMaxEntriesVisited, not per directory.
    visited_ += count;
    if (visited_ > kMaxEntriesVisited) throw EBadImage("resource directory is looped or huge");
    std::vector<std::pair<ResourceId, uint32_t>> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      // The i-th entry lies at offset + 16 + 8 * i, computed in 64 bits before At checks it.
      size_t e = At(uint64_t{offset} + kDirectoryHeaderSize + i * kDirectoryEntrySize,
                    kDirectoryEntrySize);
      uint32_t nameField = file_.Get32(e);
      // The second field keeps its high bit; each caller decides whether it may point at a
      // subdirectory or a data entry here.
      entries.emplace_back(Id(nameField), file_.Get32(e + 4));
    }
    return entries;
  }

  // A numbered id is the low 16 bits of the field. A named one points at a 16-bit count of code
  // units followed by the units, so length 4 reads 8 bytes at at + 2. The name is kept as stored,
  // without case folding.
  ResourceId Id(uint32_t nameField) const {
    ResourceId id;
    if (!(nameField & kHighBit)) {
      id.id = static_cast<uint16_t>(nameField);
      return id;
    }
    id.named = true;
    uint32_t at = nameField & ~kHighBit;
    uint16_t length = file_.Get16(At(at, 2));
    std::vector<uint8_t> chars = file_.Bytes(At(uint64_t{at} + 2, 2u * length), 2u * length);
    for (uint16_t i = 0; i < length; ++i) id.name += static_cast<char16_t>(Get16(chars, 2 * i));
    return id;
  }

  // The data entry at offset: its code page, and where its size bytes of data lie in the file.
  void DataRange(uint32_t offset, uint32_t& codePage, size_t& at, uint32_t& size) {
    // The data entry's RVA is absolute in the image, not relative to the tree, so it is mapped
    // with RvaToOffset directly and not through At.
    size_t d = At(offset, kDataEntrySize);
    uint32_t rva = file_.Get32(d);
    size = file_.Get32(d + 4);
    codePage = file_.Get32(d + 8);
    // Sizes are summed over every data entry this reader has read, so many entries pointing at one
    // large block still fail once the total exceeds the file size.
    dataBytes_ += size;
    if (dataBytes_ > file_.Size()) throw EBadImage("resource data larger than the file");
    if (!RvaToOffset(image_, file_.Size(), rva, size, at))
      throw EBadImage("resource data out of bounds");
  }

  // The data entry at offset: copies the data into resource.
  void Data(uint32_t offset, PeResource& resource) {
    size_t at = 0;
    uint32_t size = 0;
    DataRange(offset, resource.codePage, at, size);
    resource.data = file_.Bytes(at, size);
  }

 private:
  ByteSource& file_;
  const PeImage& image_;
  uint32_t base_;
  size_t visited_ = 0;      // directory entries read so far
  uint64_t dataBytes_ = 0;  // resource data copied so far
};

// Sort order of a directory: named entries first, by their code units, then ids ascending.
bool IdLess(const ResourceId& a, const ResourceId& b) {
  // Named sorts before numbered: when exactly one is named, the result is true only if a is the
  // named one.
  if (a.named != b.named) return a.named;
  // Compares code unit values, so this order is case-sensitive, as is SameKey, unlike Matches.
  if (a.named) return a.name < b.name;
  return a.id < b.id;
}

bool SameKey(const ResourceId& a, const ResourceId& b) {
  return a.named == b.named && (a.named ? a.name == b.name : a.id == b.id);
}

// Writes a tree into out, as the header comment of pe_resources.h describes.
class TreeWriter {
 public:
  // resources is taken by value, so sorting leaves the caller's vector untouched.
  std::vector<uint8_t> Build(std::vector<PeResource> resources, uint32_t sectionRva) {
    // The sort is stable, so resources with equal type, name and language keep their input order
    // and are all written.
    std::stable_sort(resources.begin(), resources.end(),
                     [](const PeResource& a, const PeResource& b) {
                       if (!SameKey(a.type, b.type)) return IdLess(a.type, b.type);
                       if (!SameKey(a.name, b.name)) return IdLess(a.name, b.name);
                       return a.language < b.language;
                     });
    // Group into types and names: ranges [begin, end) of resources.
    struct NameGroup {
      size_t begin, end;
    };
    struct TypeGroup {
      size_t begin, end;
      std::vector<NameGroup> names;
    };
    std::vector<TypeGroup> types;
    // After sorting, equal keys are contiguous, so a group opens whenever a key differs from its
    // group's first resource; types [A,A,B] with names [x,y,x] give A = [0,2) with names [0,1) and
    // [1,2), and B = [2,3) with name [2,3).
    for (size_t i = 0; i < resources.size(); ++i) {
      if (types.empty() || !SameKey(resources[types.back().begin].type, resources[i].type))
        types.push_back({i, i, {}});
      TypeGroup& t = types.back();
      t.end = i + 1;
      if (t.names.empty() || !SameKey(resources[t.names.back().begin].name, resources[i].name))
        t.names.push_back({i, i});
      t.names.back().end = i + 1;
    }

    // Offsets of every part.
    size_t at = DirectorySize(types.size());
    std::vector<size_t> typeDirs, nameDirs;
    for (const TypeGroup& t : types) {
      typeDirs.push_back(at);
      at += DirectorySize(t.names.size());
    }
    for (const TypeGroup& t : types)
      for (const NameGroup& n : t.names) {
        nameDirs.push_back(at);
        at += DirectorySize(n.end - n.begin);
      }
    size_t dataEntries = at;
    at += kDataEntrySize * resources.size();
    // Each distinct string is stored once, at the offset where it is first met; type and name
    // strings share the pool, each taking 2 + 2 * length bytes.
    std::map<std::u16string, size_t> strings;
    for (const PeResource& r : resources)
      for (const ResourceId* id : {&r.type, &r.name})
        if (id->named && strings.emplace(id->name, at).second) at += 2 + 2 * id->name.size();
    std::vector<size_t> blobs;
    for (const PeResource& r : resources) {
      // Each resource's data starts on an 8-byte boundary.
      at = (at + 7) & ~size_t{7};
      blobs.push_back(at);
      at += r.data.size();
    }
    // Offsets must fit in the 31 bits left beside the high bit.
    if (at > 0x7FFFFFFFu) throw EBadImage("resources too large");
    // The buffer is zero-filled, so the header counts start at zero before WriteEntry increments
    // them.
    out_.assign(at, 0);

    // Directories.
    size_t nameIndex = 0;
    for (size_t ti = 0; ti < types.size(); ++ti) {
      const TypeGroup& t = types[ti];
      WriteEntry(0, ti, resources[t.begin].type, strings, kHighBit | typeDirs[ti]);
      // nameIndex runs across all types in the order nameDirs was filled, so it picks each name
      // group's own directory.
      for (size_t ni = 0; ni < t.names.size(); ++ni, ++nameIndex) {
        const NameGroup& n = t.names[ni];
        WriteEntry(typeDirs[ti], ni, resources[n.begin].name, strings,
                   kHighBit | nameDirs[nameIndex]);
        // Language entries are always numbered, so their count is set at +14 in one step.
        Put16(out_, nameDirs[nameIndex] + 14, static_cast<uint16_t>(n.end - n.begin));
        for (size_t r = n.begin; r < n.end; ++r) {
          size_t e =
              nameDirs[nameIndex] + kDirectoryHeaderSize + (r - n.begin) * kDirectoryEntrySize;
          Put32(out_, e, resources[r].language);
          // The target lacks the high bit, which marks it as a data entry, a leaf.
          Put32(out_, e + 4, static_cast<uint32_t>(dataEntries + r * kDataEntrySize));
        }
      }
    }
    // Data entries, strings and data.
    for (size_t r = 0; r < resources.size(); ++r) {
      size_t e = dataEntries + r * kDataEntrySize;
      // Data entries hold absolute RVAs, so the tree is valid only when placed at sectionRva.
      Put32(out_, e, static_cast<uint32_t>(sectionRva + blobs[r]));
      Put32(out_, e + 4, static_cast<uint32_t>(resources[r].data.size()));
      Put32(out_, e + 8, resources[r].codePage);
      std::copy(resources[r].data.begin(), resources[r].data.end(), out_.begin() + blobs[r]);
    }
    // Strings are written in map order, each at the offset reserved for it in the layout pass.
    for (const auto& s : strings) {
      Put16(out_, s.second, static_cast<uint16_t>(s.first.size()));
      for (size_t i = 0; i < s.first.size(); ++i)
        Put16(out_, s.second + 2 + 2 * i, static_cast<uint16_t>(s.first[i]));
    }
    // Moving out_ leaves the writer empty, so each TreeWriter builds one tree.
    return std::move(out_);
  }

 private:
  static size_t DirectorySize(size_t entries) {
    return kDirectoryHeaderSize + entries * kDirectoryEntrySize;
  }

  // Adds one entry to the directory at dir and counts it in the directory header as named
  // (+12) or numbered (+14).
  void WriteEntry(size_t dir, size_t index, const ResourceId& id,
                  const std::map<std::u16string, size_t>& strings, size_t target) {
    // Named ids sort first, so the named entries lead each directory and the count at +12 covers
    // them. Each count is raised by reading back its current value.
    size_t e = dir + kDirectoryHeaderSize + index * kDirectoryEntrySize;
    if (id.named) {
      // at cannot throw here, because the layout pass added every named type and name to strings.
      Put32(out_, e, kHighBit | static_cast<uint32_t>(strings.at(id.name)));
      Put16(out_, dir + 12, static_cast<uint16_t>(Get16(out_, dir + 12) + 1));
    } else {
      Put32(out_, e, id.id);
      Put16(out_, dir + 14, static_cast<uint16_t>(Get16(out_, dir + 14) + 1));
    }
    Put32(out_, e + 4, static_cast<uint32_t>(target));
  }

  std::vector<uint8_t> out_;
};

// Only the RVA is used; zero means the image has no resource tree.
bool ResourceDirectory(ByteSource& file, const PeImage& image, uint32_t& rva) {
  uint32_t size = 0;
  GetDataDirectory(file, image, kPeDirectoryResource, rva, size);
  return rva != 0;
}

}  // namespace

ResourceId ResourceId::Number(uint16_t id) {
  ResourceId r;
  r.id = id;
  return r;
}

ResourceId ResourceId::Name(const std::string& ascii) {
  ResourceId r;
  r.named = true;
  // Each byte is widened as unsigned, so bytes above 0x7F become code units U+0080 to U+00FF,
  // which are left unfolded.
  for (char c : ascii) r.name += UpperAscii(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return r;
}

// A named id never matches a numbered one. Names compare with ASCII case ignored, so Name("icon")
// matches a stored u"Icon".
bool ResourceId::Matches(const ResourceId& other) const {
  if (named != other.named) return false;
  if (!named) return id == other.id;
  if (name.size() != other.name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (UpperAscii(name[i]) != UpperAscii(other.name[i])) return false;
  return true;
}

// Walks three levels, type, name and language. The first two levels must point at directories and
// the third at data entries, or the walk throws. The result is empty when there is no resource
// directory.
std::vector<PeResource> ReadPeResources(const std::vector<uint8_t>& file) {
  MemorySource source(file);
  PeImage image = ParsePeImage(source);
  uint32_t base = 0;
  std::vector<PeResource> resources;
  if (!ResourceDirectory(source, image, base)) return resources;
  TreeReader reader(source, image, base);
  for (const auto& type : reader.Entries(0)) {
    if (!(type.second & kHighBit)) throw EBadImage("resource tree with data at the type level");
    for (const auto& name : reader.Entries(type.second & ~kHighBit)) {
      if (!(name.second & kHighBit)) throw EBadImage("resource tree with data at the name level");
      for (const auto& language : reader.Entries(name.second & ~kHighBit)) {
        if (language.second & kHighBit) throw EBadImage("resource tree deeper than three levels");
        if (resources.size() >= kMaxResources) throw EBadImage("too many resources");
        PeResource r;
        r.type = type.first;
        r.name = name.first;
        r.language = language.first.id;
        reader.Data(language.second, r);
        resources.push_back(std::move(r));
      }
    }
  }
  return resources;
}

// Returns a copy of the data of the first leaf LocatePeResource finds.
bool FindPeResource(const std::vector<uint8_t>& file, const ResourceId& type,
                    const ResourceId& name, std::vector<uint8_t>& data) {
  MemorySource source(file);
  size_t offset = 0;
  uint32_t size = 0;
  if (!LocatePeResource(source, type, name, offset, size)) return false;
  data = source.Bytes(offset, size);
  return true;
}

// Unlike ReadPeResources, entries of the wrong kind are skipped rather than refused. The first
// leaf under the first matching type and name is returned, so the language chosen is the first in
// directory order.
bool LocatePeResource(ByteSource& file, const ResourceId& type, const ResourceId& name,
                      size_t& offset, uint32_t& size) {
  PeImage image = ParsePeImage(file);
  uint32_t base = 0;
  if (!ResourceDirectory(file, image, base)) return false;
  TreeReader reader(file, image, base);
  for (const auto& t : reader.Entries(0)) {
    if (!t.first.Matches(type) || !(t.second & kHighBit)) continue;
    for (const auto& n : reader.Entries(t.second & ~kHighBit)) {
      if (!n.first.Matches(name) || !(n.second & kHighBit)) continue;
      for (const auto& language : reader.Entries(n.second & ~kHighBit)) {
        if (language.second & kHighBit) continue;
        uint32_t codePage = 0;
        reader.DataRange(language.second, codePage, offset, size);
        return true;
      }
    }
  }
  return false;
}

// Every resource matching the type and name, in any language, is replaced by the one given, at the
// first one's position. [A/x/en, B/y, A/x/de] with A/x becomes [A/x/new, B/y]; with no match the
// resource is appended.
void SetResource(std::vector<PeResource>& resources, PeResource resource) {
  auto same = [&](const PeResource& r) {
    return r.type.Matches(resource.type) && r.name.Matches(resource.name);
  };
  auto first = std::find_if(resources.begin(), resources.end(), same);
  if (first == resources.end()) {
    resources.push_back(std::move(resource));
    return;
  }
  size_t at = static_cast<size_t>(first - resources.begin());
  resources.erase(std::remove_if(resources.begin(), resources.end(), same), resources.end());
  resources.insert(resources.begin() + static_cast<std::ptrdiff_t>(at), std::move(resource));
}

std::vector<uint8_t> BuildResourceTree(const std::vector<PeResource>& resources,
                                       uint32_t sectionRva) {
  return TreeWriter().Build(resources, sectionRva);
}

std::vector<uint8_t> ReplacePeResources(const std::vector<uint8_t>& file,
                                        const std::vector<PeResource>& resources) {
  PeImage image = ParsePeImage(file);
  // The data directory table must have a resource slot for the new tree to be recorded.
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
    // lastByAddress is the section with the highest virtual address; with >=, the later of tied
    // sections wins.
    if (s.virtualAddress >= image.sections[lastByAddress].virtualAddress) lastByAddress = i;
  }
  if (dataEnd > file.size()) throw EBadImage("section data beyond the end of the file");

  uint32_t oldRva = 0, oldSize = 0;
  GetDataDirectory(file, image, kPeDirectoryResource, oldRva, oldSize);
  const PeSection& last = image.sections[lastByAddress];
  // The tree is rewritten in place only when it starts its section, that section is last in
  // memory, and its raw data ends the section data in the file, so it can grow without moving any
  // other section.
  bool inPlace = oldRva != 0 && oldRva == last.virtualAddress && last.rawSize > 0 &&
                 uint64_t{last.rawPointer} + last.rawSize == dataEnd;

  std::vector<uint8_t> out;
  size_t header = 0;  // offset of the section header to fill in
  PeSection section;
  if (inPlace) {
    section = last;
    header = image.sectionTable + lastByAddress * kPeSectionHeaderSize;
    // Everything before the section's raw data is copied; the old tree is dropped, while the
    // section keeps its name, address and flags.
    out.assign(file.begin(), file.begin() + section.rawPointer);
  } else {
    header = image.sectionTable + image.sections.size() * kPeSectionHeaderSize;
    uint64_t headerEnd = uint64_t{header} + kPeSectionHeaderSize;
    // The new header goes after the last one in the section table, and only into bytes that are
    // all zero and lie within the headers, before any section data and inside the file.
    bool room = headerEnd <= image.sizeOfHeaders && headerEnd <= firstData &&
                headerEnd <= file.size() &&
                std::all_of(file.begin() + header, file.begin() + headerEnd,
                            [](uint8_t b) { return b == 0; });
    // The section count field is 16 bits.
    if (!room || image.sections.size() >= 0xFFFF)
      throw EBadImage("no room for another section header");
    section.name = ".rsrc";
    // The new section follows the highest virtual end, e.g. imageEnd 0x5123 with alignment 0x1000
    // gives 0x6000; its raw data follows all section data in the file.
    section.virtualAddress = AlignUp(imageEnd, image.sectionAlignment);
    section.rawPointer = AlignUp(dataEnd, image.fileAlignment);
    section.characteristics = kResourceSectionFlags;
    out.assign(file.begin(), file.begin() + dataEnd);
    out.resize(section.rawPointer, 0);
    // NumberOfSections, at +2 of the file header, grows by one.
    Put16(out, image.fileHeader + 2, static_cast<uint16_t>(image.sections.size() + 1));
    // The old tree stays where it is (sections after it cannot move), but under another name:
    // tools that look for the section ".rsrc" by name must find the new one.
    for (size_t i = 0; i < image.sections.size(); ++i)
      if (image.sections[i].name == ".rsrc") {
        static const char kOldName[8] = {'.', 'o', 'l', 'd', 'r', 's', 'r', 'c'};
        std::copy(kOldName, kOldName + 8,
                  out.begin() + image.sectionTable + i * kPeSectionHeaderSize);
      }
  }

  // The tree is built for the section's own RVA, because its data entries hold absolute RVAs.
  std::vector<uint8_t> tree = BuildResourceTree(resources, section.virtualAddress);
  section.virtualSize = static_cast<uint32_t>(tree.size());
  // The virtual size is the tree's exact size; the raw size is padded to file alignment, and the
  // resize below fills the padding with zeros.
  section.rawSize = AlignUp(tree.size(), image.fileAlignment);
  out.insert(out.end(), tree.begin(), tree.end());
  out.resize(uint64_t{section.rawPointer} + section.rawSize, 0);
  uint64_t newDataEnd = out.size();
  out.insert(out.end(), file.begin() + dataEnd, file.end());

  // The section header.
  for (size_t i = 0; i < 8; ++i) out[header + i] = i < section.name.size() ? section.name[i] : 0;
  Put32(out, header + 8, section.virtualSize);
  Put32(out, header + 12, section.virtualAddress);
  Put32(out, header + 16, section.rawSize);
  Put32(out, header + 20, section.rawPointer);
  Put32(out, header + 36, section.characteristics);

  // The image size, the resource directory, the moved data after the sections.
  uint64_t end =
      std::max<uint64_t>(imageEnd, uint64_t{section.virtualAddress} + section.virtualSize);
  Put32(out, image.SizeOfImageOffset(), AlignUp(end, image.sectionAlignment));
  Put32(out, image.dataDirectories + 8 * kPeDirectoryResource, section.virtualAddress);
  Put32(out, image.dataDirectories + 8 * kPeDirectoryResource + 4, section.virtualSize);
  // shift is negative when a tree rewritten in place shrinks. The symbol table pointer at +8 of
  // the file header moves only when it lay in the kept data after dataEnd.
  int64_t shift = static_cast<int64_t>(newDataEnd) - static_cast<int64_t>(dataEnd);
  uint32_t symbols = Get32(out, image.fileHeader + 8);
  if (symbols != 0 && symbols >= dataEnd)
    Put32(out, image.fileHeader + 8, static_cast<uint32_t>(symbols + shift));
  if (image.directoryCount > kPeDirectorySecurity) {
    // A signature covers the old bytes; a stale one would only make the file look tampered with.
    Put32(out, image.dataDirectories + 8 * kPeDirectorySecurity, 0);
    Put32(out, image.dataDirectories + 8 * kPeDirectorySecurity + 4, 0);
  }
  // The checksum is recomputed only when the input had one, and last, after every other byte is
  // final.
  if (Get32(out, image.CheckSumOffset()) != 0)
    Put32(out, image.CheckSumOffset(), ComputePeChecksum(out, image.CheckSumOffset()));
  return out;
}

}  // namespace tools
