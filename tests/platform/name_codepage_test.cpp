// Archive names and the system's names: UTF-8 on POSIX converted to and from the archive's
// Windows code page; unchanged on Windows.
#include "platform/name_codepage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct NameCase {
  int codePage;
  const char* system;   // UTF-8
  const char* archive;  // the code page's bytes
};

TEST(NameCodePage, ConvertsBothWays) {
  if (!NamesNeedConversion()) GTEST_SKIP() << "names are the system's own";
  const NameCase cases[] = {
      {1252, "caf\xC3\xA9.txt", "caf\xE9.txt"},  // é
      {1252,
       "\xC3\x9C"
       "bersicht\\\xC3\xA4.txt",
       "\xDC"
       "bersicht\\\xE4.txt"},          // Ü, ä
      {1252, "\xE2\x82\xAC", "\x80"},  // € at 0x80
      {1250, "\xC5\x99", "\xF8"},      // ř
      {1251, "\xD0\x96", "\xC6"},      // Ж
      {874, "\xE0\xB8\x81", "\xA1"},   // ก
      {1252, "plain\\ascii.txt", "plain\\ascii.txt"},
      // Code pages with combining marks hold back the last letter until the name ends.
      {1258, "readme.md", "readme.md"},
      {1255, "readme.md", "readme.md"},
      {1255, "\xD7\x90", "\xE0"},  // א, last
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.system);
    TNameCodePage names(c.codePage);
    std::string archive, system;
    ASSERT_TRUE(names.ToArchive(c.system, archive));
    EXPECT_EQ(archive, c.archive);
    ASSERT_TRUE(names.ToSystem(c.archive, system));
    EXPECT_EQ(system, c.system);
  }
}

TEST(NameCodePage, RefusesWhatTheCodePageLacks) {
  if (!NamesNeedConversion()) GTEST_SKIP() << "names are the system's own";
  TNameCodePage names(1252);
  std::string out;
  EXPECT_FALSE(names.ToArchive("\xE6\x97\xA5\xE6\x9C\xAC.txt", out));  // 日本.txt
  EXPECT_FALSE(names.ToArchive("bad\xC3", out));                       // malformed UTF-8
  EXPECT_FALSE(names.ToSystem("\x81", out));                           // undefined in 1252
  EXPECT_FALSE(TNameCodePage(1250).ToArchive("caf\xC3\xA8", out));     // è is not in 1250
}

TEST(NameCodePage, KnownCodePages) {
  for (int cp : {874, 1250, 1252, 1258}) EXPECT_TRUE(IsNameCodePage(cp)) << cp;
  for (int cp : {0, 437, 1249, 1259, 65001}) EXPECT_FALSE(IsNameCodePage(cp)) << cp;
}

}  // namespace
}  // namespace platform
