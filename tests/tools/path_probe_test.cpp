// pack's readability probe of its inputs: it says why a file does not open, and never waits on a
// FIFO that took a file's place (its open would wait for a writer).
#include "tools/path_probe.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tools {
namespace {

TEST(PathProbe, OpenForReadingErrorTellsWhyAndNeverWaits) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quarnel-probe-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "file").string(), fifo = (dir / "fifo").string();
  std::fclose(std::fopen(file.c_str(), "wb"));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {file, 0},
      {fifo, 0},  // opens at once; pack's open refuses it later as no regular file
      {(dir / "missing").string(), ENOENT},
      {(dir / "file" / "below").string(), ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenForReadingError(c.path), c.error);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tools
#endif
