// Reading .ico files and writing and reading icon resources.
#include "tools/exe_format/icon_resources.h"

#include <algorithm>

#include "tools/exe_format/le_bytes.h"
#include "tools/exe_format/version_resource.h"

namespace tools {
namespace {

constexpr size_t kIconDirSize = 6;                      // reserved, type, count
constexpr size_t kIcoEntrySize = 16;                    // in the file: ..., u32 size, u32 offset
constexpr size_t kGroupEntrySize = 14;                  // in the group: ..., u32 size, u16 id
// The u32 image size lies at byte 8 in both the file's 16-byte entries and the group's 14-byte
// entries. This is why PutEntryHead and EntryHead serve both layouts; the layouts differ only
// after byte 12.
constexpr size_t kEntryBytesInRes = 8;                  // u32, in both kinds of entry
constexpr size_t kIcoEntryOffset = 12;                  // u32 file offset of the image
constexpr size_t kGroupEntryId = 12;                    // u16 RT_ICON id
constexpr uint16_t kIconType = 1;                       // ICONDIR type of an icon (2: a cursor)
// A DIB is recognised by its first u32, the size of its header. An image whose first u32 is none
// of these and that lacks the PNG signature is refused.
constexpr uint32_t kDibHeaderSizes[] = {40, 108, 124};  // BITMAPINFOHEADER, V4, V5
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsType(const PeResource& r, uint16_t type) {
  return !r.type.named && r.type.id == type;
}

// The reserved byte is always written as zero. The size written is the image's actual data length,
// never a value read from a file.
void PutEntryHead(std::vector<uint8_t>& out, size_t at, const IconImage& image) {
  out[at] = image.width;
  out[at + 1] = image.height;
  out[at + 2] = image.colorCount;
  out[at + 3] = 0;
  Put16(out, at + 4, image.planes);
  Put16(out, at + 6, image.bitCount);
  Put32(out, at + kEntryBytesInRes, static_cast<uint32_t>(image.data.size()));
}

// The reserved byte and the size are not read here. Callers read the size themselves and check it
// against the data.
IconImage EntryHead(const std::vector<uint8_t>& in, size_t at) {
  IconImage image;
  image.width = in[at];
  image.height = in[at + 1];
  image.colorCount = in[at + 2];
  image.planes = Get16(in, at + 4);
  image.bitCount = Get16(in, at + 6);
  return image;
}

}  // namespace

EBadIcon::EBadIcon(const std::string& path, const std::string& why)
    : Exception("'" + path + "' is not a usable icon file: " + why) {}

bool IconImage::IsPng() const {
  return data.size() >= sizeof kPngSignature &&
         std::equal(kPngSignature, kPngSignature + sizeof kPngSignature, data.begin());
}

std::vector<IconImage> ParseIcoFile(const std::vector<uint8_t>& file, const std::string& path) {
  if (file.size() < kIconDirSize) throw EBadIcon(path, "too short for an icon header");
  // Type 2 passes this test on purpose, so that a cursor gets the more specific message just below
  // instead of "no icon header".
  if (Get16(file, 0) != 0 || (Get16(file, 2) != kIconType && Get16(file, 2) != 2))
    throw EBadIcon(path, "no icon header");
  if (Get16(file, 2) != kIconType) throw EBadIcon(path, "it is a cursor, not an icon");
  const size_t count = Get16(file, 4);
  if (count == 0) throw EBadIcon(path, "it holds no image");
  // count is at most 65535, so this cannot overflow. For example, 3 images end the directory at 6
  // + 3 * 16 = 54.
  const size_t directoryEnd = kIconDirSize + count * kIcoEntrySize;
  if (directoryEnd > file.size()) throw EBadIcon(path, "its list of images is cut short");
  std::vector<IconImage> images;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kIconDirSize + i * kIcoEntrySize;
    const std::string which = "image " + std::to_string(i + 1);
    IconImage image = EntryHead(file, at);
    // Size and offset are widened to 64 bits so that offset + size cannot wrap before it is
    // compared with the file size. Offsets before directoryEnd are refused, so an image can never
    // overlap the header or the directory.
    const uint64_t size = Get32(file, at + kEntryBytesInRes);
    const uint64_t offset = Get32(file, at + kIcoEntryOffset);
    if (size == 0) throw EBadIcon(path, which + " is empty");
    if (offset < directoryEnd || offset + size > file.size())
      throw EBadIcon(path, which + " lies outside the file");
    image.data.assign(file.begin() + offset, file.begin() + offset + size);
    if (!image.IsPng()) {
      // size >= 4 keeps the Get32 of the header size inside image.data.
      const bool dib =
          size >= 4 && std::find(std::begin(kDibHeaderSizes), std::end(kDibHeaderSizes),
                                 Get32(image.data, 0)) != std::end(kDibHeaderSizes);
      if (!dib) throw EBadIcon(path, which + " is neither a bitmap nor a PNG image");
    }
    images.push_back(std::move(image));
  }
  return images;
}

void SetIconResources(std::vector<PeResource>& resources, const std::vector<IconImage>& images) {
  ResourceId groupName = ResourceId::Number(1);
  uint16_t language = 0;
  bool groupFound = false;
  // Only the first RT_GROUP_ICON lends its name and language. Any later groups are dropped by the
  // erase below, together with the rest.
  for (const PeResource& r : resources) {
    if (!groupFound && IsType(r, kResourceTypeGroupIcon)) {
      groupName = r.name;
      language = r.language;
      groupFound = true;
    }
  }
  // With no group, the version information's language is used. When there is neither, language
  // stays 0 and the name stays id 1.
  if (!groupFound)
    for (const PeResource& r : resources)
      if (IsType(r, kResourceTypeVersion)) {
        language = r.language;
        break;
      }
  // Every old icon is removed before the new ones are added, so the new ids 1..n cannot clash with
  // the stub's leftover RT_ICON entries.
  resources.erase(std::remove_if(resources.begin(), resources.end(),
                                 [](const PeResource& r) {
                                   return IsType(r, kResourceTypeIcon) ||
                                          IsType(r, kResourceTypeGroupIcon);
                                 }),
                  resources.end());

  PeResource group;
  group.type = ResourceId::Number(kResourceTypeGroupIcon);
  group.name = groupName;
  group.language = language;
  // The zero fill leaves the reserved word and each entry's reserved byte at zero. For example, 2
  // images make a group of 6 + 2 * 14 = 34 bytes.
  group.data.assign(kIconDirSize + images.size() * kGroupEntrySize, 0);
  Put16(group.data, 2, kIconType);
  Put16(group.data, 4, static_cast<uint16_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    const uint16_t id = static_cast<uint16_t>(i + 1);
    const size_t at = kIconDirSize + i * kGroupEntrySize;
    PutEntryHead(group.data, at, images[i]);
    Put16(group.data, at + kGroupEntryId, id);
    PeResource icon;
    icon.type = ResourceId::Number(kResourceTypeIcon);
    icon.name = ResourceId::Number(id);
    icon.language = language;
    icon.data = images[i].data;
    resources.push_back(std::move(icon));
  }
  // The group is appended last, after all the RT_ICON entries it refers to.
  resources.push_back(std::move(group));
}

std::vector<IconImage> ReadIconGroup(const std::vector<PeResource>& resources) {
  // Only the first group is read; any others are ignored.
  const auto group = std::find_if(resources.begin(), resources.end(), [](const PeResource& r) {
    return IsType(r, kResourceTypeGroupIcon);
  });
  std::vector<IconImage> images;
  if (group == resources.end()) return images;
  const std::vector<uint8_t>& g = group->data;
  const std::string path = "icon group";
  // Unlike ParseIcoFile, this accepts a count of 0 and returns no images.
  if (g.size() < kIconDirSize || Get16(g, 2) != kIconType) throw EBadIcon(path, "no icon header");
  const size_t count = Get16(g, 4);
  if (kIconDirSize + count * kGroupEntrySize > g.size())
    throw EBadIcon(path, "its list of images is cut short");
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kIconDirSize + i * kGroupEntrySize;
    IconImage image = EntryHead(g, at);
    const ResourceId id = ResourceId::Number(Get16(g, at + kGroupEntryId));
    // Each group entry's id is looked up among the RT_ICON resources, and the first match supplies
    // the image data.
    const auto icon = std::find_if(resources.begin(), resources.end(), [&](const PeResource& r) {
      return IsType(r, kResourceTypeIcon) && r.name.Matches(id);
    });
    if (icon == resources.end())
      throw EBadIcon(path, "image " + std::to_string(id.id) + " is missing");
    image.data = icon->data;
    // The size recorded in the group must equal the found icon's size. This catches a group whose
    // ids point at images that do not belong to it.
    if (image.data.size() != Get32(g, at + kEntryBytesInRes))
      throw EBadIcon(path, "image " + std::to_string(id.id) + " has another size");
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace tools
