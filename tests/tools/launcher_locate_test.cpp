// Finding the archive inside a launcher file without reading the archive: LocateEmbeddedArchive
// must give exactly the bytes that ReadEmbeddedArchive copies out of the whole file, and
// `--module` (OpenArchiveInput) must read the same bytes, or fail in the same way in quarnel's
// words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/fs.h"
#include "platform/restable.h"
#include "support/tempdir.h"
#include "tools/archive_input.h"
#include "tools/exe_format/byte_source.h"
#include "tools/exe_format/file_bytes.h"
#include "tools/exe_format/launcher_resource.h"
#include "tools/exe_format/le_bytes.h"
#include "tools/messages.h"
#include "tools/pe_test_images.h"

namespace tools {
namespace {

using namespace testimages;

// Eight magic bytes, then fill; every 997th byte from offset 8 gets its own index's low byte (8,
// 1005, 2002, …), so a range that is shifted, or taken from another copy, does not compare equal.
std::vector<uint8_t> FakeArchive(char fill, size_t size) {
  std::vector<uint8_t> a = {'Z', 'O', 'L', 'T', 0x1A, 'N', 'O', 'N'};
  a.resize(size, static_cast<uint8_t>(fill));
  for (size_t i = 8; i < size; i += 997) a[i] = static_cast<uint8_t>(i);  // not all alike
  return a;
}

// Counts the bytes that the parsers ask for.
class CountingSource : public ByteSource {
 public:
  // Holds only a reference: the wrapped source must outlive this object.
  explicit CountingSource(ByteSource& inner) : inner_(inner) {}
  size_t Size() const override { return inner_.Size(); }
  // Only lengths asked for through ReadAt are summed; Size calls cost nothing, so requested
  // measures how much of the file a parser reads.
  void ReadAt(size_t offset, void* out, size_t length) override {
    requested += length;
    inner_.ReadAt(offset, out, length);
  }
  size_t requested = 0;

 private:
  ByteSource& inner_;
};

// All of a stream, read in blocks as the expander reads it.
std::vector<uint8_t> ReadAll(platform::ByteStream& s) {
  std::vector<uint8_t> all;
  uint8_t block[8192];
  // Stops at the first Read that returns 0 or less, so an empty stream yields an empty vector.
  for (int32_t n; (n = s.Read(block, sizeof block)) > 0;) all.insert(all.end(), block, block + n);
  return all;
}

// An ELF ident prefix followed by a resource table that already holds another entry, so embedding
// must add the archive beside it.
std::vector<uint8_t> ElfWithAnotherResource() {
  std::vector<uint8_t> elf = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
  return platform::WriteResourceTable(elf, {{"TFORM", "TFORM1", {1, 2, 3}}});
}

std::vector<uint8_t> PeWithResources() {
  return MakeImage({Text(), ResourceSection(UsualResources(), 0x2000)}, 1);
}

struct Launcher {
  std::string what;
  std::vector<uint8_t> file;
  std::vector<uint8_t> archive;
};

std::vector<Launcher> Launchers() {
  std::vector<uint8_t> self = ReadFileBytes(platform::ModuleFileName());
  // At 1 MiB, the big archive lies far above the 64 KiB read limit checked below, so locating it
  // cannot mean reading it.
  std::vector<uint8_t> big = FakeArchive('a', 1 << 20), small = FakeArchive('b', 100);
  // A .reloc section placed after the resource section, so the resource section is not the last
  // one.
  TestSection reloc{".reloc", Padded(Bytes("relocations")), 11};
  std::vector<uint8_t> middle =
      MakeImage({Text(), ResourceSection(UsualResources(), 0x2000), reloc}, 1);
  // Each case pairs a launcher with the archive it must yield; the second embeds twice and expects
  // only the later archive, and the last expects an empty one.
  return {
      {"own executable", EmbedArchive(self, big), big},
      {"own executable, archive replaced", EmbedArchive(EmbedArchive(self, big), small), small},
      {"ELF table with another resource", EmbedArchive(ElfWithAnotherResource(), big), big},
      {"PE, new section before data after the sections",
       EmbedArchive(MakeImage({Text()}, -1, Bytes("overlay")), big), big},
      {"PE, last resource section rebuilt", EmbedArchive(PeWithResources(), big), big},
      {"PE, resource section in the middle", EmbedArchive(middle, big), big},
      {"PE, empty archive", EmbedArchive(PeWithResources(), {}), {}},
  };
}

TEST(LauncherLocate, SameBytesAsTheWholeFileReadAndFewBytesRead) {
  testsupport::TempDir dir;
  for (const Launcher& l : Launchers()) {
    SCOPED_TRACE(l.what);
    MemorySource memory(l.file);
    CountingSource counting(memory);
    // Gives an offset and a size within the file, not the bytes; the bytes are then cut from
    // memory to compare.
    ArchiveRange range = LocateEmbeddedArchive(counting);
    EXPECT_EQ(memory.Bytes(range.offset, range.size), l.archive);
    EXPECT_EQ(ReadEmbeddedArchive(l.file), l.archive);
    // Headers, the section table and the directory path, or the ELF trailer and table.
    EXPECT_LT(counting.requested, size_t{64 * 1024});

    // The same path is reused for each launcher; WriteFileBytes overwrites it.
    std::string path = dir.Folder() + "launcher";
    WriteFileBytes(path, l.file);
    // The stream opened on the file must report the archive's size and yield exactly its bytes,
    // the empty case included.
    std::unique_ptr<platform::ByteStream> input = OpenArchiveInput(path, true);
    EXPECT_EQ(input->Size(), static_cast<int64_t>(l.archive.size()));
    EXPECT_EQ(ReadAll(*input), l.archive);
  }
}

TEST(LauncherLocate, DamagedOrBareLaunchersFailAsTheWholeFileReadDoes) {
  std::vector<uint8_t> self = ReadFileBytes(platform::ModuleFileName());
  std::vector<uint8_t> big = FakeArchive('a', 1 << 20);
  std::vector<uint8_t> pe = EmbedArchive(PeWithResources(), big);
  std::vector<uint8_t> elf = EmbedArchive(ElfWithAnotherResource(), big);
  // File offset of the last section's raw data: the resource section, which ends up last in this
  // launcher, and where the root resource directory starts.
  size_t tree = ParsePeImage(pe).sections.back().rawPointer;
  MemorySource peSource(pe);
  // The archive's range in the PE, used below to cut the file one byte before the archive ends.
  ArchiveRange inPe = LocateEmbeddedArchive(peSource);

  struct Case {
    std::string what;
    std::vector<uint8_t> file;
    std::string message;  // part of the message both must give
  };
  // Each case names a piece of text that both the whole-file read's message and the file input's
  // message must contain.
  std::vector<Case> cases = {
      {"own executable without an archive", self, "Ressource MyArchiv nicht gefunden"},
      {"PE without resources", MakeImage({Text()}, -1), "Ressource MyArchiv nicht gefunden"},
      {"ELF table without the archive", ElfWithAnotherResource(),
       "Ressource MyArchiv nicht gefunden"},
      {"empty file", {}, "neither a Windows (PE) nor a Linux (ELF)"},
      {"text", Bytes("#!/bin/sh\n"), "neither a Windows (PE) nor a Linux (ELF)"},
      {"MZ without a PE header",
       [] {
         std::vector<uint8_t> dos(0x40, 0);
         dos[0] = 'M';
         dos[1] = 'Z';
         return dos;
       }(),
       "no PE signature"},
      {"PE cut in its section table",
       {pe.begin(), pe.begin() + kSectionTable + 20},
       "section table cut short"},
      {"PE cut in the archive",
       {pe.begin(), pe.begin() + inPe.offset + inPe.size - 1},
       "resource data out of bounds"},
      {"PE root directory with 65535 entries",
       [&] {
         std::vector<uint8_t> bad = pe;
         // At offset 14 in a PE resource directory lies the count of ID entries; 65535 of them at
         // 8 bytes each run far past the file.
         Put16(bad, tree + 14, 0xFFFF);
         return bad;
       }(),
       "resource directory out of bounds"},
      {"ELF cut in its trailer", {elf.begin(), elf.end() - 1}, "Ressource MyArchiv nicht gefunden"},
      {"ELF trailer counting one entry too many",
       [&] {
         std::vector<uint8_t> bad = elf;
         // The 32-bit field 8 bytes into the trailer at the file's end, raised by one.
         size_t count = bad.size() - platform::kResourceTrailerSize + 8;
         Put32(bad, count, Get32(bad, count) + 1);
         return bad;
       }(),
       "Ressource MyArchiv nicht gefunden"},
  };

  // The command line's lookup gives the same failure in quarnel's words, naming the file.
  testsupport::TempDir dir;
  const std::string path = dir.Folder() + "launcher";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string whole, english;
    try {
      ReadEmbeddedArchive(c.file);
      ADD_FAILURE() << "ReadEmbeddedArchive: no exception";
    } catch (const platform::Exception& e) {
      whole = e.Message();
      // The same exception's message in quarnel's words, which the command line's error must then
      // contain.
      english = EnglishMessage(e, path, "");
    }
    EXPECT_NE(whole.find(c.message), std::string::npos) << whole;

    // Overwrites the launcher written for the previous case.
    WriteFileBytes(path, c.file);
    try {
      OpenArchiveInput(path, true);
      ADD_FAILURE() << "OpenArchiveInput: no exception";
    } catch (const ECommandError& e) {
      EXPECT_NE(e.Message().find(english), std::string::npos) << e.Message();
      // rfind with start position 0 looks only at position 0, so this checks that the message
      // begins with the quoted path and a colon.
      EXPECT_EQ(e.Message().rfind("'" + path + "': ", 0), 0u) << e.Message();
    }
  }
}

}  // namespace
}  // namespace tools
