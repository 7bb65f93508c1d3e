// The file an extracted entry replaces is kept until the entry is whole: moved aside by Take,
// removed by Drop, put back by Restore or when the holder ends; files the entry could not replace
// stay where they are.
#include "tools/set_aside.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tools {
namespace {

namespace fs = std::filesystem;

class SetAside : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quarnel-aside-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "f.txt").string();
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the folder besides f.txt.
  size_t Others() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.path().filename() != "f.txt";
    return n;
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(SetAside, RestoreAndDropDecideWhichFileStays) {
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole);
    Write(path_, "old");
    chmod(path_.c_str(), 0620);
    {
      TSetAside aside;
      EXPECT_TRUE(aside.Take(path_));
      // In its place an empty file of its permissions, for the entry to be written into.
      struct stat st;
      ASSERT_EQ(lstat(path_.c_str(), &st), 0);
      EXPECT_EQ(st.st_size, 0);
      EXPECT_EQ(st.st_mode & 07777, 0620u);
      EXPECT_EQ(Others(), 1u);
      Write(path_, "new, maybe partial");
      if (whole) aside.Drop();
    }  // not dropped: the holder's end puts the old file back
    EXPECT_EQ(Read(path_), whole ? "new, maybe partial" : "old");
    EXPECT_EQ(Others(), 0u);
  }
}

TEST_F(SetAside, LinkGoesBackAsALink) {
  Write((dir_ / "target").string(), "target");
  fs::create_symlink("target", path_);
  {
    TSetAside aside;
    EXPECT_TRUE(aside.Take(path_));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
    Write(path_, "partial");
    aside.Restore();
  }
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(Read((dir_ / "target").string()), "target");
}

TEST_F(SetAside, WhatTheEntryCannotReplaceStaysInPlace) {
  // A read-only file (the entry fails on it), a folder, nothing at all, and a file in a folder
  // that takes no new name (replaced in place, as without a holder).
  const struct {
    const char* what;
    void (*make)(const std::string& path, const fs::path& dir);
  } cases[] = {
      {"read-only file",
       [](const std::string& p, const fs::path&) {
         Write(p, "old");
         chmod(p.c_str(), 0444);
       }},
      {"folder", [](const std::string& p, const fs::path&) { fs::create_directory(p); }},
      {"nothing", [](const std::string&, const fs::path&) {}},
      {"locked folder",
       [](const std::string& p, const fs::path& d) {
         Write(p, "old");
         chmod(d.c_str(), 0555);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "locked folder" && ::geteuid() == 0) continue;  // root writes anyway
    TearDown();
    SetUp();
    c.make(path_, dir_);
    const bool existed = fs::exists(fs::symlink_status(path_));
    TSetAside aside;
    EXPECT_TRUE(aside.Take(path_));
    EXPECT_EQ(fs::exists(fs::symlink_status(path_)), existed);
    EXPECT_EQ(Others(), 0u);
  }
}

}  // namespace
}  // namespace tools
#endif
