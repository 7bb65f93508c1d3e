// Embedding and reading the launcher's archive resource in PE and ELF files.
#include "tools/exe_format/launcher_resource.h"

#include <algorithm>
#include <optional>

#include "platform/exceptions.h"
#include "platform/restable.h"
#include "tools/exe_format/pe_resources.h"
#include "tools/exe_format/pe_signature.h"

namespace tools {
namespace {

const char kResourceType[] = "TQUARNEL";
// Resource compilers store names in upper case; lookups ignore the case anyway.
const char kResourceName[] = "MYARCHIV";
// The name the launcher asks for, as its error messages show it.
const char kLookupName[] = "MyArchiv";

std::vector<uint8_t> EmbedInPe(std::vector<uint8_t> stub, const std::vector<uint8_t>& archive,
                               const LauncherBranding& branding, EmbedReport& report) {
  // The certificate table goes first, so that it is not carried along as data after the sections.
  report.signatureRemoved = RemovePeSignature(stub);
  std::vector<PeResource> resources = ReadPeResources(stub);
  if (!branding.icon.empty()) SetIconResources(resources, branding.icon);
  if (!branding.versionInfo.empty()) SetVersionStrings(resources, branding.versionInfo);
  PeResource r;
  r.type = ResourceId::Name(kResourceType);
  r.name = ResourceId::Name(kResourceName);
  // A replaced archive keeps its language; a new one is language neutral.
  for (const PeResource& old : resources)
    if (old.type.Matches(r.type) && old.name.Matches(r.name)) {
      r.language = old.language;
      r.codePage = old.codePage;
      break;
    }
  r.data = archive;
  SetResource(resources, std::move(r));
  return ReplacePeResources(stub, resources);
}

std::vector<uint8_t> EmbedInElf(const std::vector<uint8_t>& stub,
                                const std::vector<uint8_t>& archive) {
  std::vector<platform::ResourceItem> items;
  platform::ResourceTrailer trailer;
  std::vector<platform::ResourceEntry> entries;
  if (platform::ParseResourceTable(stub, trailer, entries)) {
    for (const auto& e : entries)
      items.push_back(
          {e.type, e.name,
           std::vector<uint8_t>(stub.begin() + e.offset, stub.begin() + e.offset + e.size)});
  }
  // The table keeps the later of two items with the same type and name: this one.
  items.push_back({kResourceType, kResourceName, archive});
  return platform::WriteResourceTable(stub, items);
}

// The entry of that type and name in the resource table at the end of the file: the trailer and
// the table are read, not the data.
std::optional<platform::ResourceEntry> FindElfResource(ByteSource& file, const std::string& type,
                                                       const std::string& name) {
  if (file.Size() < platform::kResourceTrailerSize) return std::nullopt;
  size_t tableEnd = file.Size() - platform::kResourceTrailerSize;
  uint8_t last[platform::kResourceTrailerSize];
  file.ReadAt(tableEnd, last, sizeof last);
  platform::ResourceTrailer trailer;
  if (!platform::ParseResourceTrailer(last, file.Size(), trailer)) return std::nullopt;
  std::vector<uint8_t> table = file.Bytes(trailer.tableOffset, tableEnd - trailer.tableOffset);
  std::vector<platform::ResourceEntry> entries;
  if (!platform::ParseResourceEntries(table.data(), table.size(), trailer, entries))
    return std::nullopt;
  if (const auto* e = platform::FindResourceEntry(entries, type, name)) return *e;
  return std::nullopt;
}

}  // namespace

ExecutableFormat DetectExecutableFormat(const std::vector<uint8_t>& file) {
  if (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') return ExecutableFormat::kPe;
  if (file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F')
    return ExecutableFormat::kElf;
  return ExecutableFormat::kOther;
}

ExecutableFormat DetectExecutableFormat(ByteSource& file) {
  return DetectExecutableFormat(file.Bytes(0, std::min<size_t>(file.Size(), 4)));
}

std::vector<uint8_t> EmbedArchive(const std::vector<uint8_t>& stub,
                                  const std::vector<uint8_t>& archive,
                                  const LauncherBranding& branding, EmbedReport* report) {
  EmbedReport ignored;
  switch (DetectExecutableFormat(stub)) {
    case ExecutableFormat::kPe:
      return EmbedInPe(stub, archive, branding, report ? *report : ignored);
    case ExecutableFormat::kElf:
      if (!branding.Empty())
        throw platform::Exception(
            "an icon and version information can only be given to a Windows launcher");
      return EmbedInElf(stub, archive);
    case ExecutableFormat::kOther:
      break;
  }
  throw platform::Exception("the stub is neither a Windows (PE) nor a Linux (ELF) executable");
}

std::vector<uint8_t> ReadEmbeddedArchive(const std::vector<uint8_t>& launcher) {
  MemorySource source(launcher);
  ArchiveRange range = LocateEmbeddedArchive(source);
  return source.Bytes(range.offset, range.size);
}

ArchiveRange LocateEmbeddedArchive(ByteSource& launcher) {
  ArchiveRange range;
  switch (DetectExecutableFormat(launcher)) {
    case ExecutableFormat::kPe: {
      uint32_t size = 0;
      if (LocatePeResource(launcher, ResourceId::Name(kResourceType),
                           ResourceId::Name(kResourceName), range.offset, size)) {
        range.size = size;
        return range;
      }
      break;
    }
    case ExecutableFormat::kElf:
      if (const auto entry = FindElfResource(launcher, kResourceType, kLookupName)) {
        range.offset = entry->offset;
        range.size = entry->size;
        return range;
      }
      break;
    case ExecutableFormat::kOther:
      throw platform::Exception(
          "the module is neither a Windows (PE) nor a Linux (ELF) executable");
  }
  throw platform::EResNotFound(kLookupName);
}

}  // namespace tools
