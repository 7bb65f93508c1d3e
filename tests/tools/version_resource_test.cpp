// Version information: the block tree of a resource compiler's output rewritten byte for byte,
// strings set and added in it with the fixed numbers following the dotted versions, a stub
// without version information given new, KEY=VALUE arguments checked, damaged data refused.
#include "tools/exe_format/version_resource.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/exe_format/file_bytes.h"
#include "tools/exe_format/launcher_resource.h"
#include "tools/pe_test_images.h"

namespace tools {
namespace {

using namespace testimages;
using Strings = std::vector<std::pair<std::string, std::string>>;

// Reads the version resource a resource compiler wrote, kept under the test data folder; every
// test but the argument checks starts from these bytes.
std::vector<uint8_t> Windres() {
  return ReadFileBytes(std::string(QUARNEL_TEST_DATA) + "/version/pre-setup-windres.bin");
}

std::string Get(const VersionInfoView& view, const std::string& key) {
  for (const auto& [k, v] : view.strings)
    if (k == key) return v;
  // A key that is absent yields "(missing)", not "", so a test can tell an absent key apart from
  // one set to empty, as CompanyName is set below.
  return "(missing)";
}

TEST(VersionInfo, ResourceCompilerOutputRewrittenUnchanged) {
  std::vector<uint8_t> data = Windres();
  // An empty update must give back the input byte for byte; any change to padding, lengths or
  // order would break this.
  EXPECT_EQ(UpdateVersionInfo(data, {}), data);
  VersionInfoView view = ReadVersionInfo(data);
  EXPECT_EQ(view.strings, (Strings{{"CompanyName", "Fenwold"},
                                   {"FileDescription", "pre-Setup"},
                                   {"FileVersion", "2.2.0.0"},
                                   {"InternalName", "pre-setup"},
                                   {"OriginalFilename", "pre-setup.exe"},
                                   {"ProductName", "Fenwold 2.2"},
                                   {"ProductVersion", "2.2.0.0"}}));
  EXPECT_EQ(view.fileVersionMs, 0x00020002u);
  EXPECT_EQ(view.fileVersionLs, 0u);
}

TEST(VersionInfo, StringsSetAndAddedTheRestKept) {
  std::vector<uint8_t> data = Windres();
  std::vector<uint8_t> out =
      UpdateVersionInfo(data, {{"ProductName", "Acme Tools"},
                               {"FileVersion", "3.1.4"},
                               {"LegalCopyright", "\xC2\xA9 2026 Acme \xF0\x9F\x9A\x80"},
                               {"CompanyName", ""}});
  VersionInfoView view = ReadVersionInfo(out);
  EXPECT_EQ(Get(view, "ProductName"), "Acme Tools");
  EXPECT_EQ(Get(view, "FileVersion"), "3.1.4");
  EXPECT_EQ(Get(view, "LegalCopyright"), "\xC2\xA9 2026 Acme \xF0\x9F\x9A\x80");
  EXPECT_EQ(Get(view, "CompanyName"), "");
  EXPECT_EQ(Get(view, "InternalName"), "pre-setup");  // not named: kept
  // "3.1.4" gives Ms 0x00030001; Ls 0x00040000 holds the 4 in its high half, with the missing
  // fourth part counted as 0.
  EXPECT_EQ(view.fileVersionMs, 0x00030001u);
  EXPECT_EQ(view.fileVersionLs, 0x00040000u);
  // The fixed product version keeps the compiler's 2.2, because only a given ProductVersion string
  // rewrites those numbers.
  EXPECT_EQ(view.productVersionMs, 0x00020002u);  // ProductVersion not given
  // Setting the old values again gives the old strings back (the key added stays).
  std::vector<uint8_t> back = UpdateVersionInfo(
      out,
      {{"ProductName", "Fenwold 2.2"}, {"FileVersion", "2.2.0.0"}, {"CompanyName", "Fenwold"}});
  VersionInfoView again = ReadVersionInfo(back);
  EXPECT_EQ(Get(again, "ProductName"), "Fenwold 2.2");
  EXPECT_EQ(again.fileVersionMs, 0x00020002u);
  // Seven strings came from the compiler and LegalCopyright was added; setting values again never
  // removes a key, so eight remain.
  EXPECT_EQ(again.strings.size(), 8u);
}

TEST(VersionInfo, ReadBackFromTheWrittenLauncher) {
  // The stub carries the compiler's version information in US English.
  PeResource version = Resource(ResourceId::Number(16), ResourceId::Number(1), 0x409, "");
  // Resource takes its bytes as a string, so the real version block is put into data afterwards.
  version.data = Windres();
  std::vector<uint8_t> stub = MakeImage({Text(), ResourceSection({version}, 0x2000)}, 1);
  LauncherBranding branding;
  branding.versionInfo = {{"ProductVersion", "10.0.19041.1"}, {"OriginalFilename", "acme.exe"}};
  // The branding's versionInfo pairs go through the same update while the archive is embedded into
  // the stub.
  std::vector<uint8_t> launcher = EmbedArchive(stub, Bytes("ZOLT"), branding);
  std::vector<uint8_t> data;
  ASSERT_TRUE(FindPeResource(launcher, ResourceId::Number(16), ResourceId::Number(1), data));
  VersionInfoView view = ReadVersionInfo(data);
  EXPECT_EQ(Get(view, "ProductVersion"), "10.0.19041.1");
  EXPECT_EQ(Get(view, "OriginalFilename"), "acme.exe");
  // "10.0.19041.1" gives Ms 0x000A0000 (10 and 0); 19041 is 0x4A61 and the last part is 1, so Ls
  // is 0x4A610001.
  EXPECT_EQ(view.productVersionMs, 0x000A0000u);
  EXPECT_EQ(view.productVersionLs, 0x4A610001u);

  // A stub without version information gets one.
  std::vector<uint8_t> bare = EmbedArchive(MakeImage({Text()}, -1), Bytes("ZOLT"), branding);
  // Without a version resource in the stub, a new one is built that holds only the given strings,
  // in the order they were given.
  ASSERT_TRUE(FindPeResource(bare, ResourceId::Number(16), ResourceId::Number(1), data));
  EXPECT_EQ(ReadVersionInfo(data).strings,
            (Strings{{"ProductVersion", "10.0.19041.1"}, {"OriginalFilename", "acme.exe"}}));
}

TEST(VersionInfo, ArgumentsChecked) {
  struct Case {
    std::string argument;
    std::string error;  // empty: accepted
  } cases[] = {
      {"ProductName=Acme Setup", ""},
      {"FileDescription=a=b", ""},
      {"CompanyName=", ""},
      {"FileVersion=1", ""},
      {"ProductVersion=65535.0.0.65535", ""},
      {"Productname=Acme",
       "unknown version key 'Productname' (known: ProductName, ProductVersion, "
       "FileVersion, CompanyName, FileDescription, LegalCopyright, "
       "OriginalFilename)"},
      {"Comments=x",
       "unknown version key 'Comments' (known: ProductName, ProductVersion, "
       "FileVersion, CompanyName, FileDescription, LegalCopyright, "
       "OriginalFilename)"},
      {"ProductName", "--version-info needs KEY=VALUE, not 'ProductName'"},
      {"=1.0", "--version-info needs KEY=VALUE, not '=1.0'"},
      {"LegalCopyright=\xA9 Acme", "the value of LegalCopyright is not valid UTF-8"},
  };
  // got stays empty when no EBadVersionInfo is thrown, so an empty expected error means the
  // argument was accepted.
  for (const Case& c : cases) {
    std::string got;
    try {
      ParseVersionString(c.argument);
    } catch (const EBadVersionInfo& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.error) << c.argument;
  }
  // Each of these must fail with the same message; "65536" lies past the 16-bit limit, and the
  // others break the number-dot pattern or carry extra characters.
  const char* const badVersions[] = {"",   "1.2.x", "1..2",    "1.2.3.4.5", "65536", ".1",
                                     "1.", "v1.0",  "1.0-rc1", " 1.0",      "1,0",   "000001"};
  for (const char* v : badVersions) {
    std::string got;
    try {
      ParseVersionString(std::string("FileVersion=") + v);
    } catch (const EBadVersionInfo& e) {
      got = e.what();
    }
    EXPECT_EQ(got, std::string("invalid FileVersion '") + v +
                       "': one to four numbers from 0 to 65535 with dots between, such as 2.1.0")
        << v;
  }
}

TEST(VersionInfo, DamagedDataRefused) {
  std::vector<uint8_t> good = Windres();
  // Returns a copy of the good data with one 16-bit little-endian value overwritten, so each case
  // damages a single field.
  auto with16 = [&](size_t at, uint16_t v) {
    std::vector<uint8_t> d = good;
    d[at] = static_cast<uint8_t>(v);
    d[at + 1] = static_cast<uint8_t>(v >> 8);
    return d;
  };
  // A version block begins with its length, value length and type, 16 bits each, then its key from
  // offset 6; the cases damage those fields.
  const std::vector<uint8_t> cases[] = {
      {},
      std::vector<uint8_t>(good.begin(), good.begin() + 100),  // the root's length beyond the end
      with16(0, 4),                                            // shorter than a block header
      with16(6, 'X'),                                          // another key than VS_VERSION_INFO
      with16(0x5C, 0xFFFF),                                    // a child's length beyond its parent
  };
  // Each damaged input must throw EBadVersionInfo, not return data or read outside the buffer.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_THROW(UpdateVersionInfo(cases[i], {{"ProductName", "x"}}), EBadVersionInfo) << i;
}

}  // namespace
}  // namespace tools
