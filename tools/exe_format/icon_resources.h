// Windows icons: a .ico file read into its images, and the resources that carry them in an
// executable: one RT_ICON (type 3) per image and an RT_GROUP_ICON (type 14) that lists them.
//
// .ico layout (little-endian): ICONDIR u16 reserved (0), u16 type (1 = icon, 2 = cursor), u16
// count; then count 16-byte entries: u8 width, u8 height (0 = 256), u8 colour count, u8 reserved,
// u16 planes, u16 bit count, u32 size of the image, u32 its file offset. Each image is a DIB
// (BITMAPINFOHEADER, height doubled for the AND mask) or a whole PNG file.
// The group resource is the same ICONDIR followed by 14-byte entries: the first 12 bytes of the
// file's entry, then u16 the id of the RT_ICON resource instead of the offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "tools/exe_format/pe_resources.h"

namespace tools {

// A .ico file that cannot be used; the message names the file and says what is wrong.
class EBadIcon : public platform::Exception {
 public:
  EBadIcon(const std::string& path, const std::string& why);
};

constexpr uint16_t kResourceTypeIcon = 3;        // RT_ICON: one image
constexpr uint16_t kResourceTypeGroupIcon = 14;  // RT_GROUP_ICON: the images of one icon

struct IconImage {
  uint8_t width = 0;       // pixels, 0 = 256
  uint8_t height = 0;      // pixels, 0 = 256
  uint8_t colorCount = 0;  // palette entries, 0 = no palette
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  std::vector<uint8_t> data;  // the DIB or the PNG file
  bool IsPng() const;
};

// Every image of the .ico file's bytes, in the file's order; EBadIcon naming path when the
// file is not an icon or an entry lies outside it or holds neither a DIB nor a PNG image.
std::vector<IconImage> ParseIcoFile(const std::vector<uint8_t>& file, const std::string& path);

// Replaces the icons of the resources by these images: every RT_ICON and RT_GROUP_ICON goes, the
// images become RT_ICON 1..n and their group takes the name and language of the first group the
// resources had (else id 1, in the language of the version information, else neutral).
void SetIconResources(std::vector<PeResource>& resources, const std::vector<IconImage>& images);

// The images of the icon group, read back from the resources through its RT_ICON entries;
// EBadIcon when the group is damaged or names a missing image. Empty when there is no group.
std::vector<IconImage> ReadIconGroup(const std::vector<PeResource>& resources);

}  // namespace tools
