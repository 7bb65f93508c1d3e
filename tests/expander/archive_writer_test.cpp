// The archive writer: what it puts in the headers, entries from files, and the overrides that
// make malformed archives.
#include "tools/archive_writer/archive_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "archive_fixture.h"
#include "expander/quarnel.h"
#include "platform/fs.h"
#include "support/tempdir.h"

namespace {

using namespace expander;
using namespace expandertest;
using platform::TMemoryStream;

// Decodes the entry header that starts at offset; callers compute the offset by hand, and copy_n
// does no bounds check, so offset + EntryHeaderSize must lie inside the archive.
EntryHeader EntryAt(const TMemoryStream& archive, size_t offset) {
  EntryHeaderBytes raw;
  std::copy_n(archive.Bytes().begin() + static_cast<std::ptrdiff_t>(offset), EntryHeaderSize,
              raw.begin());
  return DecodeEntryHeader(raw);
}

// The RLE archive holds "AAAAAB" and "xyz", so TotalSize is the sum of expanded sizes, 6 + 3 = 9.
// Entry offsets are built as ArchiveHeaderSize plus 25 header bytes, the name and the stored data.
TEST(ArchiveWriter, HeadersDescribeTheData) {
  tools::EntryOptions locked = Method(mtRLE);
  locked.LockKey = 1000;
  TMemoryStream archive = MakeArchive(
      "RLE", {{"a.txt", Bytes("AAAAAB"), Method(mtRLE)}, {"dir\\b.txt", Bytes("xyz"), locked}});

  ArchiveHeaderBytes rawHeader;
  std::copy_n(archive.Bytes().begin(), ArchiveHeaderSize, rawHeader.begin());
  const ArchiveHeader header = DecodeArchiveHeader(rawHeader);
  EXPECT_TRUE(header.HasSignature());
  EXPECT_EQ(header.MethodIdString(), "RLE");
  EXPECT_EQ(header.TotalSize, 9);
  EXPECT_EQ(header.ArchiveType, caFileSet);

  const EntryHeader first = EntryAt(archive, ArchiveHeaderSize);
  EXPECT_EQ(first.NameLength, 5);
  EXPECT_EQ(first.FileDate, kSampleDate);
  EXPECT_EQ(first.ExpandedSize, 6);
  EXPECT_EQ(first.StoredSize, 4);  // 41 94 05 42
  EXPECT_EQ(first.MethodCode, mtRLE);
  // The checksum is the sum of the expanded bytes: 5 * 'A' + 'B' = 5 * 65 + 66 = 391.
  EXPECT_EQ(first.Checksum, 391u);
  EXPECT_EQ(first.Locked, 0);
  // The stored bytes follow the 25-byte header and the 5-byte name "a.txt".
  const std::vector<uint8_t> stored(archive.Bytes().begin() + ArchiveHeaderSize + 25 + 5,
                                    archive.Bytes().begin() + ArchiveHeaderSize + 25 + 5 + 4);
  EXPECT_EQ(stored, (std::vector<uint8_t>{0x41, 0x94, 0x05, 0x42}));

  const EntryHeader second = EntryAt(archive, ArchiveHeaderSize + 25 + 5 + 4);
  EXPECT_EQ(second.Locked, 1);
  // For a locked entry the lock key is added to the byte sum: 120 + 121 + 122 + 1000 = 1363.
  EXPECT_EQ(second.Checksum, static_cast<uint32_t>('x' + 'y' + 'z' + 1000));
  // The second entry takes 25 header bytes, the 9-character name "dir\b.txt" and 3 stored bytes,
  // since RLE leaves "xyz" at its own size.
  EXPECT_EQ(archive.Bytes().size(), size_t{ArchiveHeaderSize + 25 + 5 + 4 + 25 + 9 + 3});
}

// Every entry field can be overridden; the name and data are written as they are.
// Every method reports the progress of its entry up to 100, stored data too, and a handler that
// throws (quarnel's interrupt) ends the entry at once.
TEST(ArchiveWriter, ProgressOfEveryMethod) {
  // Five full codec blocks plus 17 bytes, so every method reports progress more than once before
  // it reaches 100.
  const std::vector<uint8_t> data(5 * codecs::CodecBufferSize + 17, 'q');
  for (uint8_t method : {mtNone, mtRLE, mtLZH}) {
    SCOPED_TRACE(static_cast<int>(method));
    TMemoryStream out;
    tools::ArchiveWriter writer(out, "LZH");
    std::vector<int32_t> seen;
    writer.Progress = [&](int32_t& percent) { seen.push_back(percent); };
    writer.AddBuffer("a", data, Method(method));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);

    TMemoryStream cut;
    tools::ArchiveWriter stopped(cut, "LZH");
    // The handler throws at the first report, so the output stays shorter than the data.
    stopped.Progress = [](int32_t&) { throw std::runtime_error("interrupted"); };
    EXPECT_THROW(stopped.AddBuffer("a", data, Method(method)), std::runtime_error);
    EXPECT_LT(cut.Bytes().size(), data.size());
  }
}

TEST(ArchiveWriter, EntryOverrides) {
  tools::EntryOptions o = Method(mtNone);
  // The values go, in order, to NameLength, FileDate, Attributes, ExpandedSize, StoredSize,
  // MethodCode, Checksum and Locked, and are checked in that order below.
  o.Override = {int16_t{-3}, 0x11111111u,  uint16_t{0x8001}, int32_t{-7},
                int32_t{99}, uint8_t{200}, 0x22222222u,      int32_t{-1}};
  TMemoryStream archive = MakeArchive("NON", {{"n", Bytes("dd"), o}});
  const EntryHeader e = EntryAt(archive, ArchiveHeaderSize);
  EXPECT_EQ(e.NameLength, -3);
  EXPECT_EQ(e.FileDate, 0x11111111u);
  EXPECT_EQ(e.Attributes, 0x8001);
  EXPECT_EQ(e.ExpandedSize, -7);
  EXPECT_EQ(e.StoredSize, 99);
  EXPECT_EQ(e.MethodCode, 200);
  EXPECT_EQ(e.Checksum, 0x22222222u);
  EXPECT_EQ(e.Locked, -1);
  // The archive size shows that the 1-byte name and 2 data bytes were written, whatever NameLength
  // and StoredSize say.
  EXPECT_EQ(archive.Bytes().size(), size_t{ArchiveHeaderSize + 25 + 1 + 2});
}

// An entry from a file takes its bytes, date and read-only bit from the file; the archive then
// reproduces them.
TEST(ArchiveWriter, FileEntryRoundTrip) {
  testsupport::TempDir src, dst;
  const std::string path = src.Folder() + "input.bin";
  std::vector<uint8_t> data(30000);
  // (i / 50) * (i % 3) gives short repeating patterns, so RLE and LZH both have something to work
  // on.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i / 50) * (i % 3));
  {
    platform::TFileStream f(path, platform::TFileStream::fmCreate);
    f.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    // The date is set while the stream is open; the block then closes the file before the
    // read-only bit is set on its path.
    ASSERT_TRUE(platform::SetFileDate(f, kSampleDate));
  }
  ASSERT_TRUE(platform::SetFileAttributesOf(path, platform::kFileAttributeReadOnly));

  for (uint8_t method : {mtNone, mtRLE, mtLZH}) {
    SCOPED_TRACE(static_cast<int>(method));
    TMemoryStream archive;
    // MethodIdFor gives the archive identifier that goes with the entry's method, so each pass
    // builds an archive whose header matches its entry.
    tools::ArchiveWriter writer(archive, MethodIdFor(method));
    tools::EntryOptions o;
    o.Method = method;
    const EntryHeader h = writer.AddFile(path, "sub\\copy.bin", o);
    writer.Finish();
    EXPECT_EQ(h.FileDate, kSampleDate);
    // Bit 0 of the attributes is the read-only bit set above.
    EXPECT_EQ(h.Attributes & 1u, 1u);
    EXPECT_EQ(h.ExpandedSize, 30000);

    testsupport::TempDir out;
    TQuarnel q;
    q.SetTargetPath(out.Folder());
    q.MakeDirectories = true;
    q.ExtractArchive(archive, nullptr);
    // The name keeps its "\"; ReadFile turns it into the host's form through Native.
    const std::string copy = out.Folder() + "sub\\copy.bin";
    EXPECT_EQ(ReadFile(copy), data);
    EXPECT_EQ(platform::GetFileDosDateTime(copy), kSampleDate);
    EXPECT_EQ(platform::GetFileAttributesOf(copy) & 1u, 1u);
  }
}

TEST(ArchiveWriter, TruncatedFile) {
  testsupport::TempDir dir;
  const std::string path = dir.Folder() + "archive.zlt";
  {
    platform::TFileStream f(path, platform::TFileStream::fmCreate);
    tools::ArchiveWriter writer(f, "NON");
    writer.AddBuffer("a.txt", Bytes("abc"), Method(mtNone));
    // Finish returns the archive size: the header, 25 entry-header bytes, the 5-byte name and 3
    // stored bytes.
    EXPECT_EQ(writer.Finish(), ArchiveHeaderSize + 25 + 5 + 3);
  }
  // The cut falls 10 bytes into the entry header, so the file holds only part of that header.
  tools::TruncateFile(path, ArchiveHeaderSize + 10);
  EXPECT_EQ(ReadFile(path).size(), size_t{ArchiveHeaderSize + 10});
}

TEST(ArchiveWriter, ASourceThatEndsEarlyIsAReadErrorWithEveryMethod) {
  // A file that shrank after its size was taken: its entry would have a header whose size its
  // data does not have.
  std::vector<uint8_t> bytes(30000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 / 7);
  for (uint8_t method : {mtNone, mtRLE, mtLZH}) {
    TMemoryStream out;
    tools::ArchiveWriter writer(out, "LZH");
    TMemoryStream source(bytes);
    tools::EntryOptions options = Method(method);
    options.RleWhenNotSmaller = method == mtLZH;
    // The size passed is 100 bytes more than the source holds, so every method runs out of input
    // before it has read what the header will claim.
    EXPECT_THROW(writer.AddStream("a.bin", source, static_cast<int32_t>(bytes.size()) + 100,
                                  kSampleDate, 0x20, options),
                 platform::EReadError)
        << int{method};
  }
}

}  // namespace
