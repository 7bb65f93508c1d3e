// Paths and the system's 8-bit names: a name whose characters the system code page lacks is
// told apart, so that pack never reads a look-alike file in its place.
#include "tools/system_path.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tools {
namespace {

TEST(SystemPath, NamesTheSystemCodePageHolds) {
  EXPECT_TRUE(FitsSystemCodePage(std::filesystem::path("a.txt")));
  EXPECT_TRUE(FitsSystemCodePage(std::filesystem::path()));
#ifdef _WIN32
  if (GetACP() != 1252) GTEST_SKIP() << "the cases are for code page 1252";
  EXPECT_TRUE(FitsSystemCodePage(std::filesystem::path(L"caf\u00e9.txt")));
  EXPECT_FALSE(FitsSystemCodePage(std::filesystem::path(L"\u0101.txt")));  // best fit: "a.txt"
  EXPECT_FALSE(FitsSystemCodePage(std::filesystem::path(L"\u043f\u0440\u0438.txt")));
#else
  // POSIX names are bytes: the code page of the archive is checked when a name is converted.
  EXPECT_TRUE(FitsSystemCodePage(std::filesystem::path("\xC4\x81.txt")));
#endif
}

}  // namespace
}  // namespace tools
