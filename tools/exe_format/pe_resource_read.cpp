// Reading the resource tree of a PE image: every resource, or the path to one.
#include "tools/exe_format/pe_resources.h"

#include "tools/exe_format/le_bytes.h"
#include "tools/exe_format/pe_image.h"
#include "tools/exe_format/pe_resource_format.h"

namespace tools {
namespace {

constexpr uint32_t kHighBit = kResourceHighBit;
// A real tree holds a few dozen resources; these bounds only stop a hostile tree whose
// directories point at each other from multiplying into millions of leaves.
constexpr size_t kMaxEntriesVisited = size_t{1} << 20;
constexpr size_t kMaxResources = 65536;

char16_t UpperAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c;
}

// Reads the tree through RVAs relative to its start, checking every access.
class TreeReader {
 public:
  TreeReader(ByteSource& file, const PeImage& image, uint32_t base)
      : file_(file), image_(image), base_(base) {}

  size_t At(uint64_t offset, uint32_t length) const {
    size_t at = 0;
    if (offset > 0x7FFFFFFFu ||
        !RvaToOffset(image_, file_.Size(), static_cast<uint32_t>(base_ + offset), length, at))
      throw EBadImage("resource directory out of bounds");
    return at;
  }

  // Entries of the directory at offset: (id, offset-with-flag) pairs.
  std::vector<std::pair<ResourceId, uint32_t>> Entries(uint32_t offset) {
    size_t h = At(offset, kResourceDirectoryHeaderSize);
    size_t count =
        size_t{file_.Get16(h + kResourceNamedEntryCount)} + file_.Get16(h + kResourceIdEntryCount);
    visited_ += count;
    if (visited_ > kMaxEntriesVisited) throw EBadImage("resource directory is looped or huge");
    std::vector<std::pair<ResourceId, uint32_t>> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      size_t e =
          At(uint64_t{offset} + kResourceDirectoryHeaderSize + i * kResourceDirectoryEntrySize,
             kResourceDirectoryEntrySize);
      uint32_t nameField = file_.Get32(e + kResourceEntryName);
      entries.emplace_back(Id(nameField), file_.Get32(e + kResourceEntryOffset));
    }
    return entries;
  }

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
    size_t d = At(offset, kResourceDataEntrySize);
    uint32_t rva = file_.Get32(d + kResourceDataRva);
    size = file_.Get32(d + kResourceDataSize);
    codePage = file_.Get32(d + kResourceDataCodePage);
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

using TreeEntry = std::pair<ResourceId, uint32_t>;

// Which part of the tree a walk enters: everything (both null), or the path to one type and name.
struct TreePath {
  const ResourceId* type = nullptr;
  const ResourceId* name = nullptr;
};

// Whether the walk enters the subdirectory of an entry at the type or name level. A walk of the
// whole tree takes data there as damage; a walk to one resource passes such an entry over, as it
// passes over the entries of other types and names.
bool Enters(const TreeEntry& entry, const ResourceId* wanted, const char* damage) {
  bool directory = (entry.second & kHighBit) != 0;
  if (!wanted) {
    if (!directory) throw EBadImage(damage);
    return true;
  }
  return entry.first.Matches(*wanted) && directory;
}

// The one walk over the three levels type -> name -> language: visit(type, name, language, data
// entry offset) for each leaf in the order of the tree, until it returns false. A subdirectory at
// the language level is damage in a walk of the whole tree and passed over on the path to one.
template <typename Visit>
void WalkTree(TreeReader& reader, const TreePath& path, Visit visit) {
  for (const TreeEntry& type : reader.Entries(0)) {
    if (!Enters(type, path.type, "resource tree with data at the type level")) continue;
    for (const TreeEntry& name : reader.Entries(type.second & ~kHighBit)) {
      if (!Enters(name, path.name, "resource tree with data at the name level")) continue;
      for (const TreeEntry& language : reader.Entries(name.second & ~kHighBit)) {
        if (language.second & kHighBit) {
          if (path.type) continue;
          throw EBadImage("resource tree deeper than three levels");
        }
        if (!visit(type.first, name.first, language.first, language.second)) return;
      }
    }
  }
}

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
  for (char c : ascii) r.name += UpperAscii(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return r;
}

bool ResourceId::Matches(const ResourceId& other) const {
  if (named != other.named) return false;
  if (!named) return id == other.id;
  if (name.size() != other.name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (UpperAscii(name[i]) != UpperAscii(other.name[i])) return false;
  return true;
}

std::vector<PeResource> ReadPeResources(const std::vector<uint8_t>& file) {
  MemorySource source(file);
  PeImage image = ParsePeImage(source);
  uint32_t base = 0;
  std::vector<PeResource> resources;
  if (!ResourceDirectory(source, image, base)) return resources;
  TreeReader reader(source, image, base);
  WalkTree(reader, TreePath{},
           [&](const ResourceId& type, const ResourceId& name, const ResourceId& language,
               uint32_t dataEntry) {
             if (resources.size() >= kMaxResources) throw EBadImage("too many resources");
             PeResource r;
             r.type = type;
             r.name = name;
             r.language = language.id;
             reader.Data(dataEntry, r);
             resources.push_back(std::move(r));
             return true;
           });
  return resources;
}

bool FindPeResource(const std::vector<uint8_t>& file, const ResourceId& type,
                    const ResourceId& name, std::vector<uint8_t>& data) {
  MemorySource source(file);
  size_t offset = 0;
  uint32_t size = 0;
  if (!LocatePeResource(source, type, name, offset, size)) return false;
  data = source.Bytes(offset, size);
  return true;
}

bool LocatePeResource(ByteSource& file, const ResourceId& type, const ResourceId& name,
                      size_t& offset, uint32_t& size) {
  PeImage image = ParsePeImage(file);
  uint32_t base = 0;
  if (!ResourceDirectory(file, image, base)) return false;
  TreeReader reader(file, image, base);
  bool found = false;
  WalkTree(reader, TreePath{&type, &name},
           [&](const ResourceId&, const ResourceId&, const ResourceId&, uint32_t dataEntry) {
             uint32_t codePage = 0;
             reader.DataRange(dataEntry, codePage, offset, size);
             found = true;
             return false;
           });
  return found;
}

}  // namespace tools
