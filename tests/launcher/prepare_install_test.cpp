// PrepareInstall with a recording host: what is opened, extracted and started, in which order,
// and the 255-character cut of the command lines.
#include "launcher/prepare_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/exceptions.h"
#include "platform/name_codepage.h"
#include "support/tempdir.h"
#include "tools/archive_writer/archive_writer.h"

namespace launchertest {
namespace {

using Calls = std::vector<std::string>;

// A memory stream that notes its release in the host's call list.
class TTrackedStream : public platform::TMemoryStream {
 public:
  // Takes the bytes by value and moves them into the memory stream; calls_ refers to the host's
  // list, so the host must outlive every stream it hands out.
  TTrackedStream(std::vector<uint8_t> bytes, Calls& calls)
      : platform::TMemoryStream(std::move(bytes)), calls_(calls) {}
  // The release is logged when PrepareInstall destroys the stream, so its place in the call list
  // shows whether the stream is let go before any program is started.
  ~TTrackedStream() override { calls_.push_back("ReleaseStream"); }

 private:
  Calls& calls_;
};

// Records each OpenArchive and StartProgram as one string in calls, in call order. OpenArchive
// checks openFailure first, then hasArchive, and otherwise returns a new stream over a copy of
// archive.
struct TRecordingHost : launcher::TPrepareHost {
  Calls calls;
  std::vector<uint8_t> archive;
  bool hasArchive = true;
  // A default Fault means no failure here, the same value PrepareInstall returns on success, as
  // the EXPECT_FALSE checks show.
  platform::Fault openFailure;

  platform::Result<std::unique_ptr<platform::ByteStream>> OpenArchive(
      expander::TQuarnel&, const std::string& ResName, const std::string& LibName) override {
    // The open is logged before the failure check, so a failing open still appears as the only
    // call.
    calls.push_back("OpenArchive " + ResName + " | " + LibName);
    if (openFailure) return openFailure;
    // An empty pointer is a successful open with no stream: PrepareInstall then skips the
    // extraction but still starts the named files.
    if (!hasArchive) return std::unique_ptr<platform::ByteStream>();
    return std::unique_ptr<platform::ByteStream>(new TTrackedStream(archive, calls));
  }
  // The show mode is logged as a number; every start in these tests expects 5.
  void StartProgram(const std::string& commandLine, int showMode) override {
    calls.push_back("StartProgram " + commandLine + " | " + std::to_string(showMode));
  }
};

// One archive entry to write. The method defaults to LZH, and overrides lets a test spoil a header
// field such as the checksum.
struct TEntry {
  std::string name;
  std::string data;
  uint8_t method = expander::mtLZH;
  tools::EntryHeaderOverrides overrides = {};
};

// Writes the entries into an in-memory archive with the same date and attributes on each, so the
// bytes do not depend on when the test runs.
std::vector<uint8_t> MakeArchive(const std::vector<TEntry>& entries) {
  platform::TMemoryStream out;
  tools::ArchiveWriter writer(out, "LZH");
  for (const TEntry& e : entries) {
    tools::EntryOptions options;
    options.Method = e.method;
    options.FileDate = 0x22C48091;  // 4 June 1997, 16:04:34
    options.Attributes = 0x20;
    options.Override = e.overrides;
    writer.AddBuffer(e.name, std::vector<uint8_t>(e.data.begin(), e.data.end()), options);
  }
  writer.Finish();
  return out.Bytes();
}

// Reads the whole file in binary mode, so "\r\n" comes back as written; a file that does not exist
// gives an empty string.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// starts lists the StartProgram records expected after the release of the stream, in order.
struct TLaunchCase {
  const char* name;
  const char* folder;
  const char* program;
  const char* text;
  Calls starts;
};

void PrintTo(const TLaunchCase& c, std::ostream* os) {
  *os << c.name;
}

class PrepareInstallLaunches : public ::testing::TestWithParam<TLaunchCase> {};

// An archive without entries isolates the starts: the calls are the open, the release, and then
// the case's starts, with no fault returned.
TEST_P(PrepareInstallLaunches, StartsTheNamedFilesAfterTheExtraction) {
  const TLaunchCase& c = GetParam();
  TRecordingHost host;
  host.archive = MakeArchive({});  // a valid archive without entries: nothing is written
  EXPECT_FALSE(launcher::PrepareInstall(c.folder, c.program, c.text, host));
  Calls expected = {"OpenArchive MyArchiv | ", "ReleaseStream"};
  expected.insert(expected.end(), c.starts.begin(), c.starts.end());
  EXPECT_EQ(host.calls, expected);
}

// Each case traces one rule. An empty name starts nothing. The text file is started as "NOTEPAD "
// + folder + name, before the program, which is folder + name. The folder is joined exactly as
// given: "C:\\F" + "setup.exe" gives "C:\\Fsetup.exe".
INSTANTIATE_TEST_SUITE_P(
    Names, PrepareInstallLaunches,
    ::testing::Values(
        TLaunchCase{"BothEmpty", "C:\\F\\", "", "", {}},
        TLaunchCase{
            "OnlyProgram", "C:\\F\\", "setup.exe", "", {"StartProgram C:\\F\\setup.exe | 5"}},
        TLaunchCase{"OnlyText",
                    "C:\\F\\",
                    "",
                    "readme.txt",
                    {"StartProgram NOTEPAD C:\\F\\readme.txt | 5"}},
        TLaunchCase{
            "TextBeforeProgram",
            "C:\\F\\",
            "setup.exe",
            "readme.txt",
            {"StartProgram NOTEPAD C:\\F\\readme.txt | 5", "StartProgram C:\\F\\setup.exe | 5"}},
        // Plain concatenations: no quotes around blanks, nothing put between folder and name.
        TLaunchCase{"BlanksUnquoted",
                    "C:\\My Files\\",
                    "my setup.exe",
                    "read me.txt",
                    {"StartProgram NOTEPAD C:\\My Files\\read me.txt | 5",
                     "StartProgram C:\\My Files\\my setup.exe | 5"}},
        TLaunchCase{"FolderWithoutBackslash",
                    "C:\\F",
                    "setup.exe",
                    "",
                    {"StartProgram C:\\Fsetup.exe | 5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// length is the size of both command lines; started is how many of their characters reach
// StartProgram.
struct TCutCase {
  size_t length;
  size_t started;
};

class CommandLineCut : public ::testing::TestWithParam<TCutCase> {};

TEST_P(CommandLineCut, OnlyTheFirst255CharactersAreStarted) {
  // Both command lines made exactly GetParam().length characters long.
  const std::string folder = "C:\\F\\";
  // "C:\\F\\" is 5 characters, so folder + program is exactly length long: for 256, the program is
  // 251 'p's.
  const std::string program(GetParam().length - folder.size(), 'p');
  // Eight more are taken off for "NOTEPAD ", so the notepad line is also exactly length: for 254,
  // the text name is 241 't's.
  const std::string text(GetParam().length - folder.size() - 8, 't');
  TRecordingHost host;
  host.archive = MakeArchive({});
  EXPECT_FALSE(launcher::PrepareInstall(folder, program, text, host));
  const std::string notepad = "NOTEPAD " + folder + text;
  const std::string direct = folder + program;
  // Guards the arithmetic above, so that a wrong cut is not hidden by a wrong line length.
  ASSERT_EQ(notepad.size(), GetParam().length);
  // Only the first 255 characters are passed: 254 stays 254, 255 stays 255, and both 256 and 300
  // become 255. The stream is released before both starts.
  EXPECT_EQ(host.calls, (Calls{"OpenArchive MyArchiv | ", "ReleaseStream",
                               "StartProgram " + notepad.substr(0, GetParam().started) + " | 5",
                               "StartProgram " + direct.substr(0, GetParam().started) + " | 5"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, CommandLineCut,
                         ::testing::Values(TCutCase{254, 254}, TCutCase{255, 255},
                                           TCutCase{256, 255}, TCutCase{300, 255}));

// The entries cover a name with a subfolder, a 3000-byte LZH entry and an entry stored with
// mtNone. PrepareInstall must create "docs" and write each file byte for byte. Empty names start
// nothing.
TEST(PrepareInstallExtraction, ExpandsEveryEntryIntoTheFolderAndCreatesSubfolders) {
  testsupport::TempDir dir;
  TRecordingHost host;
  host.archive = MakeArchive({{"readme.txt", "Fenwold 2.2\r\nread me first\r\n"},
                              {"docs\\licence.txt", std::string(3000, 'L')},
                              {"docs\\stored.bin", "stored as it is", expander::mtNone}});
  EXPECT_FALSE(launcher::PrepareInstall(dir.Folder(), "", "", host));
  EXPECT_EQ(ReadText(dir.Path() / "readme.txt"), "Fenwold 2.2\r\nread me first\r\n");
  EXPECT_EQ(ReadText(dir.Path() / "docs" / "licence.txt"), std::string(3000, 'L'));
  EXPECT_EQ(ReadText(dir.Path() / "docs" / "stored.bin"), "stored as it is");
  EXPECT_EQ(host.calls, (Calls{"OpenArchive MyArchiv | ", "ReleaseStream"}));
}

// Archives hold names in Windows-1252; where the system's names are UTF-8 (POSIX), the launcher
// writes "caf\xE9.txt" as "café.txt", as the Windows launcher does through the ANSI calls.
TEST(PrepareInstallExtraction, NamesComeOutInTheSystemsEncoding) {
  // Where the system takes the archive's names as they are, there is nothing to convert, so the
  // test is skipped.
  if (!platform::NamesNeedConversion()) GTEST_SKIP() << "the names are the system's own";
  testsupport::TempDir dir;
  TRecordingHost host;
  host.archive = MakeArchive({{"caf\xE9.txt", "cafe"},
                              {"\xDC"
                               "bersicht\\\xE4.txt",
                               "ae"}});
  EXPECT_FALSE(launcher::PrepareInstall(dir.Folder(), "", "", host));
  EXPECT_EQ(ReadText(dir.Path() / "caf\xC3\xA9.txt"), "cafe");
  EXPECT_EQ(ReadText(dir.Path() /
                     "\xC3\x9C"
                     "bersicht" /
                     "\xC3\xA4.txt"),
            "ae");
}

// Only the second entry's header checksum is wrong. Expansion stops there: the first file is
// already complete and the third is never created. The stream is still released, and nothing is
// started although both names are given.
TEST(PrepareInstallExtraction, AFailurePartWayReleasesTheStreamAndStartsNothing) {
  testsupport::TempDir dir;
  TRecordingHost host;
  tools::EntryHeaderOverrides wrongSum;
  wrongSum.Checksum = 12345;
  host.archive = MakeArchive({{"first.txt", "complete"},
                              {"second.txt", "corrupt", expander::mtLZH, wrongSum},
                              {"third.txt", "never reached"}});
  const platform::Fault fault =
      launcher::PrepareInstall(dir.Folder(), "setup.exe", "readme.txt", host);
  // The fault carries its kind, its message without a final period, and the path of the entry that
  // failed, which is folder + entry name.
  EXPECT_EQ(fault.Kind(), platform::FaultKind::kBadChecksum);
  EXPECT_EQ(expander::MessageOf(fault), "Bad checksum during expansion -- data may be invalid");
  EXPECT_EQ(fault.Path(), dir.Folder() + "second.txt");
  EXPECT_EQ(ReadText(dir.Path() / "first.txt"), "complete");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "third.txt"));
  EXPECT_EQ(host.calls, (Calls{"OpenArchive MyArchiv | ", "ReleaseStream"}));
}

// An open that fails ends PrepareInstall before anything else: there is no stream to release and
// nothing is started.
TEST(PrepareInstallExtraction, AMissingResourceEndsAtOnceWithItsMessage) {
  TRecordingHost host;
  host.openFailure = platform::Fault(platform::FaultKind::kResNotFound, "MyArchiv");
  const platform::Fault fault =
      launcher::PrepareInstall("C:\\F\\", "setup.exe", "readme.txt", host);
  EXPECT_EQ(expander::MessageOf(fault), "Ressource MyArchiv nicht gefunden");
  EXPECT_EQ(host.calls, (Calls{"OpenArchive MyArchiv | "}));
}

// No ReleaseStream is logged because no stream was created, yet the program is still started.
TEST(PrepareInstallExtraction, NoStreamSkipsTheExtractionButNotTheStarts) {
  TRecordingHost host;
  host.hasArchive = false;
  EXPECT_FALSE(launcher::PrepareInstall("C:\\F\\", "setup.exe", "", host));
  EXPECT_EQ(host.calls, (Calls{"OpenArchive MyArchiv | ", "StartProgram C:\\F\\setup.exe | 5"}));
}

// The 13-character string comes back as its first 9 characters, because the NUL ends the line.
TEST(CutCommandLine, AnEmbeddedNulEndsTheLineAsInTheFixedBuffer) {
  EXPECT_EQ(launcher::CutCommandLine(std::string("setup.exe\0 /x", 13)), "setup.exe");
}

}  // namespace
}  // namespace launchertest
