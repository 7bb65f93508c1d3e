// TRangeStream over a range of a real file, and StreamSource, the file reader of the executable
// parsers: reads, seeks and the ends of the range.
#include "tools/exe_format/range_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/tempdir.h"
#include "tools/exe_format/byte_source.h"
#include "tools/exe_format/file_bytes.h"

namespace tools {
namespace {

using platform::SeekOrigin;

// A file of 1000 bytes, byte i being i * 7 mod 251 (no two neighbours alike across 251 bytes).
class RangeStreamTest : public ::testing::Test {
 protected:
  RangeStreamTest() {
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<uint8_t>(i * 7 % 251);
    path_ = dir_.Folder() + "file.bin";
    WriteFileBytes(path_, bytes_);
  }

  std::unique_ptr<TRangeStream> Open(int64_t offset, int64_t size) {
    return std::make_unique<TRangeStream>(
        std::make_unique<platform::TFileStream>(path_, platform::TFileStream::fmOpenRead), offset,
        size);
  }

  // Cuts the file to size bytes while streams have it open; false where the platform does not let
  // a file that others are reading be changed.
  bool CutFile(uintmax_t size) {
    std::error_code ec;
    std::filesystem::resize_file(path_, size, ec);
    return !ec;
  }

  std::vector<uint8_t> Expected(size_t from, size_t count) const {
    return {bytes_.begin() + from, bytes_.begin() + from + count};
  }

  static std::vector<uint8_t> ReadUpTo(platform::ByteStream& s, int32_t count) {
    std::vector<uint8_t> got(static_cast<size_t>(count));
    got.resize(static_cast<size_t>(s.Read(got.data(), count)));
    return got;
  }

  testsupport::TempDir dir_;
  std::string path_;
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(1000);
};

TEST_F(RangeStreamTest, ReadsOnlyTheRange) {
  auto s = Open(100, 200);
  EXPECT_EQ(s->Size(), 200);
  EXPECT_EQ(ReadUpTo(*s, 50), Expected(100, 50));
  EXPECT_EQ(s->Position(), 50);
  // Asking beyond the end delivers the rest of the range, then nothing.
  EXPECT_EQ(ReadUpTo(*s, 500), Expected(150, 150));
  EXPECT_EQ(ReadUpTo(*s, 10), std::vector<uint8_t>{});
  EXPECT_EQ(s->Position(), 200);
  // Back to the start after the reads: the same bytes again.
  EXPECT_EQ(s->Seek(0, SeekOrigin::soBeginning), 0);
  EXPECT_EQ(ReadUpTo(*s, 200), Expected(100, 200));
  uint8_t b = 0;
  EXPECT_EQ(s->Write(&b, 1), 0);
  EXPECT_EQ(s->Read(&b, 0), 0);
}

TEST_F(RangeStreamTest, SeeksWithinAndBeyondTheRange) {
  struct Case {
    const char* what;
    int64_t offset;
    SeekOrigin origin;
    int64_t result;    // what Seek returns
    int64_t position;  // where the stream is afterwards
    size_t readable;   // bytes a read of 100 delivers from there
  };
  // Every case starts at position 40 of the range [300, 420).
  const Case cases[] = {
      {"from the start", 10, SeekOrigin::soBeginning, 10, 10, 100},
      {"forward from here", 30, SeekOrigin::soCurrent, 70, 70, 50},
      {"back from here", -40, SeekOrigin::soCurrent, 0, 0, 100},
      {"last byte, from the end", -1, SeekOrigin::soEnd, 119, 119, 1},
      {"the end", 0, SeekOrigin::soEnd, 120, 120, 0},
      {"beyond the end", 500, SeekOrigin::soBeginning, 500, 500, 0},
      {"before the start", -1, SeekOrigin::soBeginning, -1, 40, 80},
      {"before the start from here", -41, SeekOrigin::soCurrent, -1, 40, 80},
      {"before the start from the end", -121, SeekOrigin::soEnd, -1, 40, 80},
      {"past the largest position", INT64_MAX, SeekOrigin::soCurrent, -1, 40, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Open(300, 120);
    ASSERT_EQ(s->Seek(40, SeekOrigin::soBeginning), 40);
    EXPECT_EQ(s->Seek(c.offset, c.origin), c.result);
    EXPECT_EQ(s->Position(), c.position);
    size_t from = c.position < 120 ? static_cast<size_t>(300 + c.position) : 0;
    EXPECT_EQ(ReadUpTo(*s, 100), Expected(from, c.readable));
  }
}

TEST_F(RangeStreamTest, RangeAtTheEndOfTheFileAndEmptyRanges) {
  auto tail = Open(900, 100);
  EXPECT_EQ(ReadUpTo(*tail, 64), Expected(900, 64));
  EXPECT_EQ(ReadUpTo(*tail, 64), Expected(964, 36));
  EXPECT_EQ(ReadUpTo(*tail, 64), std::vector<uint8_t>{});

  for (int64_t at : {0, 500, 1000}) {
    auto empty = Open(at, 0);
    EXPECT_EQ(empty->Size(), 0) << at;
    EXPECT_EQ(ReadUpTo(*empty, 10), std::vector<uint8_t>{}) << at;
  }
}

TEST_F(RangeStreamTest, FileCutShortUnderTheStreamEndsTheReads) {
  auto s = Open(100, 200);
  EXPECT_EQ(ReadUpTo(*s, 20), Expected(100, 20));
  // Another program truncates the file: the range now ends early, with no error and no garbage.
  if (!CutFile(150)) GTEST_SKIP() << "an open file cannot be cut short here";
  EXPECT_EQ(ReadUpTo(*s, 200), Expected(120, 30));
  EXPECT_EQ(ReadUpTo(*s, 200), std::vector<uint8_t>{});
}

TEST_F(RangeStreamTest, StreamSourceAgreesWithTheBytesAcrossItsBlocks) {
  std::vector<uint8_t> big(10000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13 % 253);
  WriteFileBytes(path_, big);
  platform::TFileStream file(path_, platform::TFileStream::fmOpenRead);
  StreamSource source(file, big.size());
  MemorySource memory(big);
  // In an order that leaves and comes back to blocks, and crosses their 4096-byte seams.
  const std::pair<size_t, size_t> reads[] = {{0, 4},      {4094, 4},    {9999, 1}, {10, 2},
                                             {100, 9000}, {8190, 1810}, {4096, 0}, {0, 10000}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.first);
    EXPECT_EQ(source.Bytes(r.first, r.second), memory.Bytes(r.first, r.second));
  }
  EXPECT_EQ(source.Get32(4094), memory.Get32(4094));
  // Outside the file: refused, not read.
  EXPECT_THROW(source.Bytes(9999, 2), platform::EReadError);
  EXPECT_THROW(source.Bytes(20000, 1), platform::EReadError);
  // A file that shrank below the size it was opened with.
  if (!CutFile(5000)) GTEST_SKIP() << "an open file cannot be cut short here";
  StreamSource stale(file, big.size());
  EXPECT_THROW(stale.Bytes(6000, 10), platform::EReadError);
}

}  // namespace
}  // namespace tools
