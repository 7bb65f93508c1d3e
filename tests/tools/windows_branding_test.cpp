// Windows's own readers on a branded launcher: GetFileVersionInfoA and VerQueryValueA find the
// version strings and the fixed numbers, LoadImageA loads the icon through its group. Windows
// builds only (under Wine in the cross build); elsewhere the project's reader is all there is.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/fs.h"
#include "support/tempdir.h"
#include "tools/exe_format/file_bytes.h"
#include "tools/exe_format/launcher_resource.h"
#include "tools/exe_format/le_bytes.h"

namespace tools {
namespace {

// A size x size 32-bit icon image: BITMAPINFOHEADER (height doubled for the AND mask), the
// pixels, then the AND mask (all opaque).
IconImage Bitmap(uint8_t size) {
  IconImage image;
  image.width = image.height = size;
  image.planes = 1;
  image.bitCount = 32;
  image.data.assign(40 + size * size * 4 + size * ((size + 31) / 32 * 4), 0);
  Put32(image.data, 0, 40);
  Put32(image.data, 4, size);
  Put32(image.data, 8, size * 2u);
  Put16(image.data, 12, 1);
  Put16(image.data, 14, 32);
  for (size_t i = 40; i < 40 + size * size * 4u; i += 4) {
    image.data[i] = 0xC0;
    image.data[i + 3] = 0xFF;
  }
  return image;
}

std::string Value(std::vector<char>& info, const char* path) {
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), path, reinterpret_cast<void**>(&text), &length) || !text)
    return "(missing)";
  return std::string(text);
}

TEST(WindowsBranding, VersionAndIconAsWindowsReadsThem) {
  std::vector<uint8_t> self = ReadFileBytes(platform::ModuleFileName());
  LauncherBranding branding;
  branding.icon = {Bitmap(16), Bitmap(32)};
  branding.versionInfo = {
      {"ProductName", "Acme Tools"}, {"FileVersion", "3.1.4.7"}, {"CompanyName", "Acme Ltd"}};
  std::vector<uint8_t> archive = {'Z', 'O', 'L', 'T', 0x1A, 'N', 'O', 'N'};
  testsupport::TempDir dir;
  const std::string path = dir.Folder() + "branded.exe";
  WriteFileBytes(path, EmbedArchive(self, archive, branding));

  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030001u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00040007u);
  EXPECT_EQ(Value(info, "\\StringFileInfo\\040904E4\\ProductName"), "Acme Tools");
  EXPECT_EQ(Value(info, "\\StringFileInfo\\040904E4\\CompanyName"), "Acme Ltd");
  EXPECT_EQ(Value(info, "\\StringFileInfo\\040904E4\\FileVersion"), "3.1.4.7");

  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  for (int size : {16, 32}) {
    HICON icon = static_cast<HICON>(
        LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    EXPECT_NE(icon, nullptr) << size;
    if (icon) DestroyIcon(icon);
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace tools
#endif
