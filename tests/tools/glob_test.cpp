// Shell patterns of pack --exclude.
#include "tools/glob.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

TEST(GlobMatch, Patterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"*.o", "main.o", true},       {"*.o", "main.c", false},   {"*", "", true},
      {"a?c", "abc", true},          {"a?c", "ac", false},       {"[ab]x", "bx", true},
      {"[!ab]x", "bx", false},       {"[!ab]x", "cx", true},     {"[a-c]1", "b1", true},
      {"[a-c]1", "d1", false},       {"\\*", "*", true},         {"\\*", "a", false},
      {"a*b*c", "axxbyyc", true},    {"a*b*c", "axxbyy", false}, {"[", "[", true},
      {"*.tar.*", "x.tar.gz", true}, {".git", ".git", true},     {".git", ".gitignore", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

// A pattern without "/" is matched against each name of the path, one with "/" against the path.
TEST(GlobMatch, ExcludedByComponentOrPath) {
  EXPECT_TRUE(ExcludedBy(".git", "src/.git"));
  EXPECT_TRUE(ExcludedBy(".git", ".git/config"));
  EXPECT_TRUE(ExcludedBy("*.o", "build/x/main.o"));
  EXPECT_FALSE(ExcludedBy("*.o", "build/x/main.c"));
  EXPECT_TRUE(ExcludedBy("docs/*", "docs/a/b.txt"));  // "*" crosses "/" as in tar
  EXPECT_FALSE(ExcludedBy("docs/*", "src/docs/a"));
  // As the shell writes them: "./docs" is the docs at the top, "build/" a folder build anywhere.
  EXPECT_TRUE(ExcludedBy("./docs", "docs"));
  EXPECT_FALSE(ExcludedBy("./docs", "src/docs"));
  EXPECT_TRUE(ExcludedBy("./docs/*.txt", "docs/a.txt"));
  EXPECT_TRUE(ExcludedBy("build/", "src/build"));
  EXPECT_FALSE(ExcludedBy("build/", "src/builds"));
}

}  // namespace
}  // namespace tools
