// The entry reader: the archive header check, the step to the next entry wherever the stream
// was left, and the end rule with its two outcomes.
#include "expander/entry_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"

namespace expandertest {
namespace {

using expander::TEntryReader;
using expander::TEntryStep;
using platform::FaultKind;

const std::vector<Entry> kThree = {
    {"a", Bytes("alpha")}, {"b", Bytes("bravo!")}, {"c", Bytes("charlie")}};

struct THeaderCase {
  const char* what;
  std::vector<uint8_t> bytes;  // the whole stream
  FaultKind expected;
};

TEST(EntryReaderHeader, RefusesWhatIsNoArchiveOfEntries) {
  std::vector<uint8_t> valid = MakeArchive("LZH", {}).Bytes();
  std::vector<uint8_t> badSignature = valid;
  badSignature[4] = 0x1B;  // "ZOLT" 1B
  std::vector<uint8_t> single = valid;
  single[12] = 0;  // ArchiveType caSingle
  const std::vector<THeaderCase> cases = {
      {"empty stream", {}, FaultKind::kInvalidHeader},
      {"20 of 21 header bytes", {valid.begin(), valid.end() - 1}, FaultKind::kInvalidHeader},
      {"wrong signature", badSignature, FaultKind::kInvalidHeader},
      {"archive type 0", single, FaultKind::kInvalidHeaderArchiveType},
      {"header only", valid, FaultKind::kNone},
  };
  for (const THeaderCase& c : cases) {
    platform::TMemoryStream stream(c.bytes);
    TEntryReader reader(stream);
    EXPECT_EQ(reader.ReadArchiveHeader().Kind(), c.expected) << c.what;
  }
}

// The names the walk yields when every entry is counted, and how it ends.
std::pair<std::string, TEntryStep> Walk(platform::TMemoryStream& stream) {
  TEntryReader reader(stream);
  EXPECT_FALSE(reader.ReadArchiveHeader());
  std::string names;
  TEntryStep step;
  while ((step = reader.Next()) == TEntryStep::kEntry) {
    names += reader.Name();
    reader.CountEntry();
  }
  return {names, step};
}

TEST(EntryReaderWalk, EndsAtTotalSizeOrReportsTheArchiveShort) {
  struct TCase {
    const char* what;
    std::optional<int32_t> totalSize;
    size_t cut;  // bytes cut off the end of the archive
    std::string names;
    TEntryStep end;
  };
  const std::vector<TCase> cases = {
      {"complete archive", std::nullopt, 0, "abc", TEntryStep::kEnd},
      // The header after the last counted entry is read, then the walk ends.
      {"TotalSize reached after a", 5, 0, "a", TEntryStep::kEnd},
      {"TotalSize 0", 0, 0, "", TEntryStep::kEnd},
      {"TotalSize beyond the entries", 100, 0, "abc", TEntryStep::kTruncated},
      // The last entry (25 header bytes, the name "c", 7 data bytes) is cut inside its header.
      {"last header cut, size reached", 11, 20, "ab", TEntryStep::kEnd},
      {"last header cut, size short", std::nullopt, 20, "ab", TEntryStep::kTruncated},
  };
  for (const TCase& c : cases) {
    tools::ArchiveHeaderOverrides o;
    o.TotalSize = c.totalSize;
    std::vector<uint8_t> bytes = MakeArchive("NON", kThree, o).Bytes();
    bytes.resize(bytes.size() - c.cut);
    platform::TMemoryStream stream(bytes);
    auto [names, end] = Walk(stream);
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
  }
}

TEST(EntryReaderWalk, StepsBehindTheStoredDataWhereverTheStreamWasLeft) {
  platform::TMemoryStream stream = MakeArchive("NON", kThree);
  TEntryReader reader(stream);
  ASSERT_FALSE(reader.ReadArchiveHeader());
  ASSERT_EQ(reader.Next(), TEntryStep::kEntry);
  char first[2] = {};
  ASSERT_EQ(stream.Read(first, 2), 2);  // part of "alpha" read
  EXPECT_EQ(std::string(first, 2), "al");
  ASSERT_EQ(reader.Next(), TEntryStep::kEntry);  // uncounted: TotalSize stays far
  EXPECT_EQ(reader.Name(), "b");
  stream.Seek(0, platform::SeekOrigin::soEnd);  // a reader that went too far
  ASSERT_EQ(reader.Next(), TEntryStep::kEntry);
  EXPECT_EQ(reader.Name(), "c");
  EXPECT_EQ(reader.Next(), TEntryStep::kTruncated);  // nothing counted: all 18 bytes missing
}

TEST(EntryReaderWalk, AMalformedHeaderEndsTheWalk) {
  platform::TMemoryStream good = MakeArchive("NON", {{"a", Bytes("alpha")}});
  std::vector<uint8_t> bytes = good.Bytes();
  bytes[21 + 12] = 0xFF;  // StoredSize of the first entry: 0xFFxx0000... negative
  bytes[21 + 15] = 0xFF;
  platform::TMemoryStream stream(bytes);
  auto [names, end] = Walk(stream);
  EXPECT_EQ(names, "");
  EXPECT_EQ(end, TEntryStep::kTruncated);
}

}  // namespace
}  // namespace expandertest
