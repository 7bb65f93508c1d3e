// Icons: .ico files with bitmap and PNG images read, written into a launcher image as RT_ICON and
// RT_GROUP_ICON resources that replace the stub's own, and read back from the written image;
// damaged .ico files refused with what is wrong.
#include "tools/exe_format/icon_resources.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/exe_format/launcher_resource.h"
#include "tools/exe_format/le_bytes.h"
#include "tools/pe_test_images.h"

namespace tools {
namespace {

using namespace testimages;

// One image of a test .ico file: the byte used for both width and height in its entry, the bit
// count written into the entry, and the image bytes that Ico lays out after all entries.
struct IcoImage {
  uint8_t size;  // width and height, 0 = 256
  uint16_t bitCount;
  std::vector<uint8_t> data;
};

// A 40-byte BITMAPINFOHEADER and some pixel bytes, as an icon's bitmap image starts.
std::vector<uint8_t> Dib(uint8_t size, uint8_t fill) {
  // All 104 bytes are set to fill first; the three Put32 calls then overwrite the header size,
  // width and height, so for size 16 the header reads 40, 16 and 32.
  std::vector<uint8_t> d(40 + 64, fill);
  Put32(d, 0, 40);
  Put32(d, 4, size);
  Put32(d, 8, size * 2u);  // the XOR and the AND mask
  return d;
}

// Only the eight-byte PNG signature is real; the rest is fill up to 90 bytes, so these tests need
// nothing of a PNG beyond that signature.
std::vector<uint8_t> Png(uint8_t fill) {
  std::vector<uint8_t> d = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  d.resize(90, fill);
  return d;
}

// The .ico file of these images: the header, the 16-byte entries, then the images in order.
std::vector<uint8_t> Ico(const std::vector<IcoImage>& images, uint16_t type = 1) {
  // Header and entries are zeroed up front, so the reserved word at offset 0 and each entry's
  // colour count and reserved byte stay 0, and the first image begins right after the last entry.
  std::vector<uint8_t> f(6 + 16 * images.size(), 0);
  Put16(f, 2, type);
  Put16(f, 4, static_cast<uint16_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    size_t e = 6 + 16 * i;
    f[e] = f[e + 1] = images[i].size;
    Put16(f, e + 4, 1);
    Put16(f, e + 6, images[i].bitCount);
    Put32(f, e + 8, static_cast<uint32_t>(images[i].data.size()));
    // The offset is f.size() before this image is appended, so images follow the entries in order;
    // for ThreeImages they sit at 54, 158 and 262, and the file is 352 bytes.
    Put32(f, e + 12, static_cast<uint32_t>(f.size()));
    f.insert(f.end(), images[i].data.begin(), images[i].data.end());
  }
  return f;
}

// Two bitmaps differing in size and bit count, and a 256-pixel PNG stored with size byte 0.
std::vector<IcoImage> ThreeImages() {
  return {{16, 32, Dib(16, 0x11)}, {48, 8, Dib(48, 0x22)}, {0, 32, Png(0x33)}};
}

// Returns "accepted" when ParseIcoFile throws nothing, so a damaged file that is let through fails
// the comparison in the caller.
std::string Message(const std::vector<uint8_t>& ico) {
  try {
    ParseIcoFile(ico, "logo.ico");
  } catch (const EBadIcon& e) {
    return e.what();
  }
  return "accepted";
}

TEST(IconFile, EveryImageWithItsEntryPngIncluded) {
  std::vector<IconImage> images = ParseIcoFile(Ico(ThreeImages()), "logo.ico");
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].width, 16);
  EXPECT_EQ(images[1].bitCount, 8);
  // The bitmap comes back byte for byte as stored at its entry's offset and size.
  EXPECT_EQ(images[1].data, Dib(48, 0x22));
  EXPECT_FALSE(images[1].IsPng());
  EXPECT_EQ(images[2].width, 0);  // 256
  EXPECT_TRUE(images[2].IsPng());
  EXPECT_EQ(images[2].data, Png(0x33));
}

TEST(IconFile, DamagedFilesRefusedWithTheReason) {
  std::vector<uint8_t> good = Ico(ThreeImages());
  // A copy of the good file with one 32-bit field rewritten in little-endian order.
  auto changed = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> f = good;
    Put32(f, at, value);
    return f;
  };
  // Fifty 'x' bytes start with neither the 40 of a bitmap header nor the PNG signature.
  std::vector<uint8_t> notAnImage = Ico({{16, 32, std::vector<uint8_t>(50, 'x')}});
  // Offsets in the cases follow Ico's layout: entry n starts at 6 + 16 × (n − 1), with its size at
  // +8 and its offset at +12. So 30 bytes cannot hold the 54 of header and entries; size
  // 0xFFFFFFFF at 6 + 8 makes image 1 end at 54 + 0xFFFFFFFF, which wraps to 53 in 32 bits; offset
  // 6 at 6 + 12 points image 1 into the entries; and 0 at 6 + 32 + 8 empties image 3.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string message;
  } cases[] = {
      {"empty file", {}, "too short for an icon header"},
      {"a text file", Bytes("hello, world\n"), "no icon header"},
      {"a cursor", Ico(ThreeImages(), 2), "it is a cursor, not an icon"},
      {"no images", Ico({}), "it holds no image"},
      {"entries cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30),
       "its list of images is cut short"},
      {"file cut short", std::vector<uint8_t>(good.begin(), good.end() - 1),
       "image 3 lies outside the file"},
      {"offset beyond the end", changed(6 + 16 + 12, 0xFFFFFFF0u), "image 2 lies outside the file"},
      {"size wrapping around", changed(6 + 8, 0xFFFFFFFFu), "image 1 lies outside the file"},
      {"offset inside the entries", changed(6 + 12, 6), "image 1 lies outside the file"},
      {"empty image", changed(6 + 32 + 8, 0), "image 3 is empty"},
      {"neither bitmap nor PNG", notAnImage, "image 1 is neither a bitmap nor a PNG image"},
  };
  // Each message must match exactly, including the quoted file name given to ParseIcoFile.
  for (const Case& c : cases)
    EXPECT_EQ(Message(c.file), "'logo.ico' is not a usable icon file: " + c.message) << c.what;
}

TEST(IconResources, ReplaceTheStubsIconsAndReadBackFromTheImage) {
  // A stub with an icon group "MAINICON" of two images, a manifest and a version resource.
  std::vector<PeResource> stubResources = UsualResources();
  // Type 3 (RT_ICON) images numbered 1 and 2, and a type 14 (RT_GROUP_ICON) group named MAINICON,
  // all in language 0x407, which the written group must keep.
  stubResources.push_back(Resource(ResourceId::Number(3), ResourceId::Number(1), 0x407, "old 1"));
  stubResources.push_back(Resource(ResourceId::Number(3), ResourceId::Number(2), 0x407, "old 2"));
  stubResources.push_back(
      Resource(ResourceId::Number(14), ResourceId::Name("MAINICON"), 0x407, "old group"));
  std::vector<uint8_t> stub = MakeImage({Text(), ResourceSection(stubResources, 0x2000)}, 1);

  LauncherBranding branding;
  branding.icon = ParseIcoFile(Ico(ThreeImages()), "logo.ico");
  // The stub's icon images and group are to be replaced by those parsed from the .ico, written
  // together with the archive.
  std::vector<uint8_t> launcher = EmbedArchive(stub, Bytes("ZOLT archive"), branding);

  std::vector<PeResource> resources = ReadPeResources(launcher);
  // Matching data, width and bit count in order shows that each group entry points at the right
  // written image.
  std::vector<IconImage> group = ReadIconGroup(resources);
  ASSERT_EQ(group.size(), 3u);
  for (size_t i = 0; i < group.size(); ++i) {
    EXPECT_EQ(group[i].data, branding.icon[i].data) << i;
    EXPECT_EQ(group[i].width, branding.icon[i].width) << i;
    EXPECT_EQ(group[i].bitCount, branding.icon[i].bitCount) << i;
  }
  int icons = 0, groups = 0;
  // Counts every icon image and every group among all resources of the written image.
  for (const PeResource& r : resources) {
    if (r.type.Matches(ResourceId::Number(3))) ++icons;
    if (r.type.Matches(ResourceId::Number(14))) {
      ++groups;
      EXPECT_TRUE(r.name.Matches(ResourceId::Name("MAINICON")));
      EXPECT_EQ(r.language, 0x407);
    }
  }
  EXPECT_EQ(icons, 3);  // the stub's two images are gone
  EXPECT_EQ(groups, 1);
  std::vector<uint8_t> archive;
  // The archive resource sits beside the icons; the reused output vector then checks that the
  // stub's type 24 resource also survived the rewrite.
  EXPECT_TRUE(FindPeResource(launcher, ResourceId::Name("TQUARNEL"), ResourceId::Name("MyArchiv"),
                             archive));
  EXPECT_EQ(archive, Bytes("ZOLT archive"));
  EXPECT_TRUE(FindPeResource(launcher, ResourceId::Number(24), ResourceId::Number(1), archive));
}

TEST(IconResources, StubWithoutIconsGetsGroupOneInTheVersionsLanguage) {
  std::vector<uint8_t> stub = MakeImage({Text(), ResourceSection(UsualResources(), 0x2000)}, 1);
  LauncherBranding branding;
  branding.icon = ParseIcoFile(Ico({{32, 4, Dib(32, 1)}}), "one.ico");
  std::vector<PeResource> resources = ReadPeResources(EmbedArchive(stub, Bytes("ZOLT"), branding));
  // The single image of one.ico makes up the whole group.
  ASSERT_EQ(ReadIconGroup(resources).size(), 1u);
  for (const PeResource& r : resources)
    if (r.type.Matches(ResourceId::Number(14))) {
      EXPECT_TRUE(r.name.Matches(ResourceId::Number(1)));
      EXPECT_EQ(r.language, 0x409);
    }
}

}  // namespace
}  // namespace tools
