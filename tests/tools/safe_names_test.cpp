// The safe entry-name rules of extract and test.
#include "tools/safe_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tools {
namespace {

TEST(SafeNames, RefusedAndAccepted) {
  struct Case {
    const char* name;
    const char* reason;  // "" for a name that stays below the target folder
  };
  const Case cases[] = {
      {"readme.txt", ""},
      {"sub\\deep\\a.bin", ""},
      {"sub/a.bin", ""},
      {"..a\\b..\\c...d", ""},  // dots inside a component climb nowhere
      {"", ""},                 // the component itself refuses to create the folder as a file
      {"\\x", "its name is rooted"},
      {"/etc/passwd", "its name is rooted"},
      {"C:x", "its name carries a drive letter"},
      {"d:\\x", "its name carries a drive letter"},
      {"..", "its name holds a \"..\" component"},
      {"..\\..\\x", "its name holds a \"..\" component"},
      {"sub\\..\\..\\x", "its name holds a \"..\" component"},
      {"sub/../x", "its name holds a \"..\" component"},
      {"sub\\..", "its name holds a \"..\" component"},
      // Windows trims trailing dots and blanks, so these name the parent folder too.
      {"...\\x", "its name holds a \"..\" component"},
      {".. \\x", "its name holds a \"..\" component"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnsafeNameReason(c.name), c.reason) << c.name;
}

TEST(SafeNames, NamesNoFileCanHave) {
  struct Case {
    std::string name;
    const char* reason;  // "" for a name a file can have here
  };
  const Case cases[] = {
      {"readme.txt", ""},
      {"sub\\a.txt", ""},
      {std::string("setup.exe\0.txt", 14), "its name holds a NUL byte"},
      {"line\nbreak", "its name holds a control character"},
      {"", "its name names a folder, not a file"},
      {"dir\\", "its name names a folder, not a file"},
      {"sub/.", "its name names a folder, not a file"},
      {"a\\.\\b.txt", "its name holds an empty or \".\" folder part"},
      {"a\\\\b.txt", "its name holds an empty or \".\" folder part"},
      {"./b.txt", "its name holds an empty or \".\" folder part"},
      {"\\rooted.txt", ""},  // the unsafe rules' matter
      {".a\\b.txt", ""},
#ifdef _WIN32
      {"trail.", "Windows drops a trailing dot or blank from a name"},
      {"sub \\a.txt", "Windows drops a trailing dot or blank from a name"},
      {"aux.txt", "Windows takes the name AUX for a device"},
      {"f.txt:ads", "Windows allows no ':' in a name"},
      {"C:x.txt", ""},  // a drive letter: the unsafe rules' matter
#else
      {"trail.", ""},
      {"aux.txt", ""},
      {"f.txt:ads", ""},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(InvalidNameReason(c.name), c.reason) << c.name;
}

TEST(SafeNames, WhatWindowsCannotCreate) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.txt", ""},
      {"Con.txt", "Windows takes the name CON for a device"},
      {"lpt1", "Windows takes the name LPT1 for a device"},
      {"com10", ""},
      {"console", ""},
      {"why?", "Windows allows no '?' in a name"},
      {"a<b", "Windows allows no '<' in a name"},
      {"trail ", "Windows drops a trailing dot or blank from a name"},
      {"tab\t", "Windows allows no control character in a name"},
      {"", ""},
  };
  for (const auto& [name, problem] : cases) EXPECT_EQ(WindowsNameProblem(name), problem) << name;
}

TEST(SafeNames, ExceptionNamesTheEntry) {
  try {
    CheckEntryName("..\\..\\x");
    FAIL() << "no exception";
  } catch (const EUnsafeEntryName& e) {
    EXPECT_EQ(e.Message(),
              "refusing entry '..\\..\\x': its name holds a \"..\" component "
              "(--unsafe-paths allows it)");
  }
  EXPECT_NO_THROW(CheckEntryName("sub\\a.txt"));
}

TEST(SafeNames, EntryNameOfPath) {
  // The component puts TargetPath in front of every name that is not rooted.
  EXPECT_EQ(EntryNameOfPath("out\\sub\\a.txt", "out\\"), "sub\\a.txt");
  EXPECT_EQ(EntryNameOfPath("out\\..\\x", "out\\"), "..\\x");
  EXPECT_EQ(EntryNameOfPath("\\x", "out\\"), "\\x");
  EXPECT_EQ(EntryNameOfPath("a.txt", ""), "a.txt");
  EXPECT_EQ(EntryNameOfPath("\\x", ""), "\\x");
}

}  // namespace
}  // namespace tools
