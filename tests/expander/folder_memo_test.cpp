// The folder memo of an extraction run: a folder it created stays known to hold no file only
// until a file is created under any spelling that may name that folder.
#include "expander/folder_memo.h"

#include <gtest/gtest.h>

namespace {

using expander::TFolderMemo;

// The run found T and created T\lib\sub (and T\lib on the way), then T\doc\sub.
TFolderMemo MemoOfARun() {
  TFolderMemo memo;
  memo.NoteExistingFolder("C:\\T");
  memo.NoteCreatedFolder("C:\\T\\lib");
  memo.NoteCreatedFolder("C:\\T\\lib\\sub");
  memo.NoteCreatedFolder("C:\\T\\doc");
  memo.NoteCreatedFolder("C:\\T\\doc\\sub");
  return memo;
}

TEST(FolderMemo, KnownFoldersAreTheExactSpellingsFoundOrCreated) {
  const TFolderMemo memo = MemoOfARun();
  for (const char* folder : {"C:\\T", "C:\\T\\lib", "C:\\T\\lib\\sub"})
    EXPECT_TRUE(memo.IsKnownFolder(folder)) << folder;
  for (const char* folder : {"C:\\t", "C:\\T\\", "C:\\T\\lib\\other", "\\T\\lib"})
    EXPECT_FALSE(memo.IsKnownFolder(folder)) << folder;
}

TEST(FolderMemo, OnlyCreatedFoldersAreKnownToHoldNoFile) {
  const TFolderMemo memo = MemoOfARun();
  EXPECT_TRUE(memo.NoFileCanExistAt("C:\\T\\lib\\sub\\a.dll"));
  EXPECT_TRUE(memo.NoFileCanExistAt("C:\\T\\lib\\a.dll"));
  // Found, not created: files may be there. Other spellings are not taken for the folder.
  for (const char* path : {"C:\\T\\a.dll", "C:\\T\\LIB\\a.dll", "\\T\\lib\\a.dll",
                           "C:\\T\\lib\\.\\a.dll", "C:\\T\\lib\\A~1.DLL", "C:\\T\\lib\\a.dll.",
                           "C:\\T\\lib\\x\\..\\a.dll", "C:\\T\\lib\\*.dll"})
    EXPECT_FALSE(memo.NoFileCanExistAt(path)) << path;
}

// A file created under one spelling counts in every folder it may name, and in no other: the
// folder's created part must end the spelling (after case and code-page letters). A spelling
// that is not plain ends what the run knows of every folder.
TEST(FolderMemo, AFileCreatedCountsInEveryFolderItMayName) {
  struct Case {
    const char* created;  // the file created
    bool libSub;          // no a.dll can exist in C:\T\lib\sub afterwards
    bool docSub;          // in C:\T\doc\sub
    bool lib;             // in C:\T\lib
    bool others;          // no b.dll in any of the three
  };
  const Case cases[] = {
      {"C:\\T\\lib\\sub\\a.dll", false, true, true, true},
      {"c:\\t\\LIB\\SUB\\A.DLL", false, true, true, true},     // another case
      {"\\T\\lib\\sub\\a.dll", false, true, true, true},       // rooted at the current drive
      {"lib\\sub\\a.dll", false, true, true, true},            // relative to T
      {"D:\\Link\\lib\\sub\\a.dll", false, true, true, true},  // through a link to T
      {"C:\\T\\lib\\\xfc\\a.dll", true, true, true, true},     // another folder
      {"C:\\T\\lib\\a.dll", true, true, false, true},
      {"C:\\T\\doc\\sub\\a.dll", true, false, true, true},
      {"C:\\T\\a.dll", true, true, true, true},           // in a folder that was there before
      {"C:\\Other\\sub\\a.dll", true, true, true, true},  // created part lib\sub not at its end
      {"C:\\T\\lib\\sub\\ab.dll", true, true, true, true},
      {"a.dll", false, false, false, false},  // no folder: the current one may be any
      {"C:\\T\\lib\\.\\sub\\a.dll", false, false, false, false},
      {"C:\\T\\LIB~1\\sub\\a.dll", false, false, false, false},
      {"C:\\T\\lib\\sub.\\a.dll", false, false, false, false},
      {"C:\\T\\lib\\sub\\a.dll ", false, false, false, false},
  };
  for (const Case& c : cases) {
    TFolderMemo memo = MemoOfARun();
    memo.NoteFileCreation(c.created);
    EXPECT_EQ(memo.NoFileCanExistAt("C:\\T\\lib\\sub\\a.dll"), c.libSub) << c.created;
    EXPECT_EQ(memo.NoFileCanExistAt("C:\\T\\doc\\sub\\a.dll"), c.docSub) << c.created;
    EXPECT_EQ(memo.NoFileCanExistAt("C:\\T\\lib\\a.dll"), c.lib) << c.created;
    for (const char* other :
         {"C:\\T\\lib\\sub\\b.dll", "C:\\T\\doc\\sub\\b.dll", "C:\\T\\lib\\b.dll"})
      EXPECT_EQ(memo.NoFileCanExistAt(other), c.others) << c.created << " then " << other;
  }
}

TEST(FolderMemo, LettersBeyondAsciiFallTogether) {
  // Windows upper-cases the code page's letters too: an e with an accent in either case.
  TFolderMemo memo;
  memo.NoteCreatedFolder("C:\\T\\caf\xe9");
  memo.NoteFileCreation("C:\\T\\CAF\xc9\\a.txt");
  EXPECT_FALSE(memo.NoFileCanExistAt("C:\\T\\caf\xe9\\a.txt"));
  EXPECT_TRUE(memo.NoFileCanExistAt("C:\\T\\caf\xe9\\b.txt"));
}

}  // namespace
