// Laying out a new resource tree: the directories breadth first, the data entries, the strings,
// then the data, each blob 8-aligned.
#include <algorithm>
#include <map>

#include "tools/exe_format/le_bytes.h"
#include "tools/exe_format/pe_image.h"
#include "tools/exe_format/pe_resource_format.h"
#include "tools/exe_format/pe_resources.h"

namespace tools {
namespace {

constexpr uint32_t kHighBit = kResourceHighBit;
constexpr size_t kDirectoryHeaderSize = kResourceDirectoryHeaderSize;
constexpr size_t kDirectoryEntrySize = kResourceDirectoryEntrySize;
constexpr size_t kDataEntrySize = kResourceDataEntrySize;

// Sort order of a directory: named entries first, by their code units, then ids ascending.
bool IdLess(const ResourceId& a, const ResourceId& b) {
  // Named ids sort before numbered ones, so a directory lists its named entries first, as the
  // header counts require; when exactly one side is named, that side is the lesser.
  if (a.named != b.named) return a.named;
  if (a.named) return a.name < b.name;
  return a.id < b.id;
}

// Exact equality, used for grouping; SetResource uses the case-insensitive Matches instead. Two
// names differing only in case therefore get separate directory entries here.
bool SameKey(const ResourceId& a, const ResourceId& b) {
  return a.named == b.named && (a.named ? a.name == b.name : a.id == b.id);
}

// Writes a tree into out, as the header comment of pe_resources.h describes.
class TreeWriter {
 public:
  // resources is taken by value, so sorting leaves the caller's vector alone. The stable sort
  // keeps the input order of entries whose type, name and language are all equal.
  std::vector<uint8_t> Build(std::vector<PeResource> resources, uint32_t sectionRva) {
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
    // After the sort, equal types and names are adjacent, so each group is one consecutive run. A
    // new group starts wherever the key differs from the first resource of the current group.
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
    std::map<std::u16string, size_t> strings;
    for (const PeResource& r : resources)
      for (const ResourceId* id : {&r.type, &r.name})
        if (id->named && strings.emplace(id->name, at).second) at += 2 + 2 * id->name.size();
    std::vector<size_t> blobs;
    for (const PeResource& r : resources) {
      // Rounds up to a multiple of 8, for example 114 becomes 120.
      at = (at + 7) & ~size_t{7};
      blobs.push_back(at);
      at += r.data.size();
    }
    // Every offset must stay below the high bit, because that bit marks a string or a
    // subdirectory.
    if (at > 0x7FFFFFFFu) throw EBadImage("resources too large");
    // The zero fill gives Count its starting value of 0 and zeroes the padding between parts.
    out_.assign(at, 0);

    // Directories.
    size_t nameIndex = 0;
    for (size_t ti = 0; ti < types.size(); ++ti) {
      const TypeGroup& t = types[ti];
      WriteEntry(0, ti, resources[t.begin].type, strings, kHighBit | typeDirs[ti]);
      for (size_t ni = 0; ni < t.names.size(); ++ni, ++nameIndex) {
        const NameGroup& n = t.names[ni];
        WriteEntry(typeDirs[ti], ni, resources[n.begin].name, strings,
                   kHighBit | nameDirs[nameIndex]);
        // Language entries are all numbered, so the id count equals the group size and the named
        // count stays 0.
        Put16(out_, nameDirs[nameIndex] + kResourceIdEntryCount,
              static_cast<uint16_t>(n.end - n.begin));
        for (size_t r = n.begin; r < n.end; ++r) {
          size_t e =
              nameDirs[nameIndex] + kDirectoryHeaderSize + (r - n.begin) * kDirectoryEntrySize;
          Put32(out_, e + kResourceEntryName, resources[r].language);
          // Data entries are numbered by r in sorted order, so resource r's entry is at
          // dataEntries + 16 * r.
          Put32(out_, e + kResourceEntryOffset,
                static_cast<uint32_t>(dataEntries + r * kDataEntrySize));
        }
      }
    }
    // Data entries, strings and data.
    for (size_t r = 0; r < resources.size(); ++r) {
      size_t e = dataEntries + r * kDataEntrySize;
      // Unlike every other offset in the tree, the data field holds an image RVA. It is therefore
      // the section's RVA plus the blob's offset in the tree.
      Put32(out_, e + kResourceDataRva, static_cast<uint32_t>(sectionRva + blobs[r]));
      Put32(out_, e + kResourceDataSize, static_cast<uint32_t>(resources[r].data.size()));
      Put32(out_, e + kResourceDataCodePage, resources[r].codePage);
      std::copy(resources[r].data.begin(), resources[r].data.end(), out_.begin() + blobs[r]);
    }
    for (const auto& s : strings) {
      // Each string is a u16 length followed by UTF-16 units, with no terminator.
      Put16(out_, s.second, static_cast<uint16_t>(s.first.size()));
      for (size_t i = 0; i < s.first.size(); ++i)
        Put16(out_, s.second + 2 + 2 * i, static_cast<uint16_t>(s.first[i]));
    }
    // Moving out_ leaves the writer empty, which is why BuildResourceTree makes a fresh TreeWriter
    // for each call.
    return std::move(out_);
  }

 private:
  static size_t DirectorySize(size_t entries) {
    return kDirectoryHeaderSize + entries * kDirectoryEntrySize;
  }

  // Adds one entry to the directory at dir and counts it in the directory header as named or
  // numbered.
  void WriteEntry(size_t dir, size_t index, const ResourceId& id,
                  const std::map<std::u16string, size_t>& strings, size_t target) {
    size_t e = dir + kDirectoryHeaderSize + index * kDirectoryEntrySize;
    if (id.named) {
      // strings.at always finds the name, because Build added every named type and name to the map
      // earlier.
      Put32(out_, e + kResourceEntryName, kHighBit | static_cast<uint32_t>(strings.at(id.name)));
      Count(dir + kResourceNamedEntryCount);
    } else {
      Put32(out_, e + kResourceEntryName, id.id);
      Count(dir + kResourceIdEntryCount);
    }
    Put32(out_, e + kResourceEntryOffset, static_cast<uint32_t>(target));
  }

  void Count(size_t counter) {
    Put16(out_, counter, static_cast<uint16_t>(Get16(out_, counter) + 1));
  }

  std::vector<uint8_t> out_;
};

}  // namespace

// Matching ignores case. The new resource takes the place of the first match, and all other
// matches, including other languages, are dropped. Example: [A/en, B, A/fr] with a new A gives [A,
// B].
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

}  // namespace tools
