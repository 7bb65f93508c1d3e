// Streams: read counts, write-all, seeking, CopyFrom, and the file stream's open modes.
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/exceptions.h"
#include "platform/fs.h"
#include "support/tempdir.h"

namespace platform {
namespace {

// A memory stream that takes only the first `capacity` bytes written to it, as a full disk.
class LimitedStream : public TMemoryStream {
 public:
  explicit LimitedStream(int32_t capacity) : capacity_(capacity) {}
  int32_t Write(const void* buffer, int32_t count) override {
    int32_t room = capacity_ - static_cast<int32_t>(Bytes().size());
    return TMemoryStream::Write(buffer, count < room ? count : room);
  }

 private:
  int32_t capacity_;
};

std::vector<uint8_t> Sequence(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
  return v;
}

TEST(MemoryStream, ReadDeliversWhatIsThere) {
  TMemoryStream s(Sequence(10));
  uint8_t buf[8];
  EXPECT_EQ(s.Read(buf, 6), 6);
  EXPECT_EQ(s.Read(buf, 8), 4);  // fewer at the end, no error
  EXPECT_EQ(buf[3], Sequence(10)[9]);
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_EQ(s.Read(buf, -1), 0);
}

TEST(MemoryStream, SeekAbsoluteRelativeAndFromEnd) {
  TMemoryStream s(Sequence(10));
  EXPECT_EQ(s.Seek(4, SeekOrigin::soBeginning), 4);
  EXPECT_EQ(s.Seek(3, SeekOrigin::soCurrent), 7);
  EXPECT_EQ(s.Seek(-2, SeekOrigin::soCurrent), 5);
  EXPECT_EQ(s.Seek(-1, SeekOrigin::soEnd), 9);
  EXPECT_EQ(s.Size(), 10);
  EXPECT_EQ(s.Position(), 9);  // Size leaves the position where it was
  // Before the start: refused, position kept.
  EXPECT_EQ(s.Seek(-20, SeekOrigin::soCurrent), -1);
  EXPECT_EQ(s.Position(), 9);
  // Beyond the end: reading delivers nothing, writing fills the gap with zeros.
  EXPECT_EQ(s.Seek(12, SeekOrigin::soBeginning), 12);
  uint8_t b = 0xEE;
  EXPECT_EQ(s.Read(&b, 1), 0);
  s.WriteBuffer(&b, 1);
  ASSERT_EQ(s.Bytes().size(), 13u);
  EXPECT_EQ(s.Bytes()[10], 0);
  EXPECT_EQ(s.Bytes()[11], 0);
  EXPECT_EQ(s.Bytes()[12], 0xEE);
}

TEST(StreamWriteAll, ShortWriteRaisesWriteError) {
  auto data = Sequence(100);
  LimitedStream full(40);
  EXPECT_EQ(full.Write(data.data(), 100), 40);
  LimitedStream s(40);
  s.WriteBuffer(data.data(), 40);  // exactly the capacity: fine
  try {
    s.WriteBuffer(data.data(), 1);
    FAIL() << "no EWriteError";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream-Write-Fehler ");
  }
}

TEST(StreamReadBuffer, ShortReadRaisesReadError) {
  TMemoryStream s(Sequence(5));
  uint8_t buf[8];
  s.ReadBuffer(buf, 0);
  EXPECT_THROW(s.ReadBuffer(buf, 6), EReadError);
}

// A copy source of each kind: one read through blocks, one that holds its bytes in memory and is
// written from there.
std::unique_ptr<ByteStream> CopySource(bool held, const std::vector<uint8_t>& data) {
  if (held) return std::make_unique<TResourceStream>(data);
  return std::make_unique<TMemoryStream>(data);
}

// Takes every byte and counts the write calls.
class WriteCounter : public TMemoryStream {
 public:
  int32_t Write(const void* buffer, int32_t count) override {
    ++calls;
    return TMemoryStream::Write(buffer, count);
  }
  int calls = 0;
};

TEST(StreamCopyFrom, CopiesExactlyCountAcrossBlocks) {
  auto data = Sequence(20000);
  for (bool held : {false, true}) {
    std::unique_ptr<ByteStream> source = CopySource(held, data);
    source->Seek(100, SeekOrigin::soBeginning);
    TMemoryStream dest;
    EXPECT_EQ(dest.CopyFrom(*source, 17000), 17000) << held;
    EXPECT_EQ(source->Position(), 17100) << held;
    EXPECT_TRUE(std::equal(dest.Bytes().begin(), dest.Bytes().end(), data.begin() + 100)) << held;
    EXPECT_EQ(dest.CopyFrom(*source, 0), 0);
    EXPECT_EQ(dest.Bytes().size(), 17000u) << held;
  }
}

TEST(StreamCopyFrom, SourceEndingEarlyRaisesReadError) {
  for (bool held : {false, true}) {
    std::unique_ptr<ByteStream> source = CopySource(held, Sequence(9000));
    TMemoryStream dest;
    try {
      dest.CopyFrom(*source, 9001);
      ADD_FAILURE() << "no EReadError";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream-Read-Fehler ");
    }
    EXPECT_EQ(dest.Bytes().size(), 8192u) << held;  // the full first block went through
  }
}

// From memory the copy writes large pieces, not one block at a time.
TEST(StreamCopyFrom, HeldBytesAreWrittenInLargePieces) {
  const auto data = Sequence(3 << 20);
  TResourceStream source(data);
  WriteCounter dest;
  dest.CopyFrom(source, static_cast<int64_t>(data.size()));
  EXPECT_EQ(dest.Bytes(), data);
  EXPECT_LE(dest.calls, 3);
}

TEST(StreamCopyFrom, DestinationTakingFewerRaisesWriteError) {
  TMemoryStream source(Sequence(100));
  LimitedStream dest(50);
  EXPECT_THROW(dest.CopyFrom(source, 100), EWriteError);
}

TEST(ResourceStream, ReadOnly) {
  TResourceStream s(Sequence(4));
  uint8_t b = 1;
  EXPECT_EQ(s.Write(&b, 1), 0);
  EXPECT_THROW(s.WriteBuffer(&b, 1), EWriteError);
  uint8_t buf[4];
  s.ReadBuffer(buf, 4);
  EXPECT_EQ(std::memcmp(buf, Sequence(4).data(), 4), 0);
  EXPECT_EQ(s.Seek(-4, SeekOrigin::soEnd), 0);
}

TEST(FileStream, CreateModeReplacesAndReadsBack) {
  testsupport::TempDir dir;
  std::string path = dir.Folder() + "out.bin";
  { std::ofstream(path, std::ios::binary) << "an older and longer content"; }
  auto data = Sequence(10000);
  {
    TFileStream f(path, TFileStream::fmCreate);
    f.WriteBuffer(data.data(), 10000);
    EXPECT_EQ(f.Size(), 10000);
    EXPECT_EQ(f.Seek(-10, SeekOrigin::soEnd), 9990);
    uint8_t tail[16];
    EXPECT_EQ(f.Read(tail, 16), 10);  // create mode reads too
    EXPECT_EQ(tail[9], data[9999]);
  }
  TFileStream r(path, TFileStream::fmOpenRead);
  std::vector<uint8_t> back(10001);
  EXPECT_EQ(r.Read(back.data(), 10001), 10000);
  back.resize(10000);
  EXPECT_EQ(back, data);
  uint8_t b = 0;
  EXPECT_EQ(r.Write(&b, 1), 0);  // opened for reading only
}

TEST(FileStream, FailuresNameThePath) {
  testsupport::TempDir dir;
  std::string missing = dir.Folder() + "no-such-folder" +
                        static_cast<char>(std::filesystem::path::preferred_separator) + "f.bin";
  try {
    TFileStream f(missing, TFileStream::fmCreate);
    FAIL() << "created";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Datei " + missing + " kann nicht erstellt werden");
  }
  try {
    TFileStream f(missing, TFileStream::fmOpenRead);
    FAIL() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), ToSystemCodePage("Datei " + missing + " kann nicht geöffnet werden"));
  }
  // A read-only file is not replaced, whoever runs the test.
  std::string readOnly = dir.Folder() + "ro.bin";
  { TFileStream(readOnly, TFileStream::fmCreate).WriteBuffer("keep", 4); }
  ASSERT_TRUE(SetFileAttributesOf(readOnly, kFileAttributeReadOnly));
  EXPECT_THROW(TFileStream(readOnly, TFileStream::fmCreate), EFCreateError);
  EXPECT_EQ(std::filesystem::file_size(readOnly), 4u);
  // A folder is no file to create.
  EXPECT_THROW(TFileStream(dir.Folder(), TFileStream::fmCreate), EFCreateError);
}

#ifdef _WIN32
// Create mode shares nothing: while the file is being written, nobody else opens it.
TEST(FileStream, CreateModeSharesNothing) {
  testsupport::TempDir dir;
  std::string path = dir.Folder() + "busy.bin";
  TFileStream writer(path, TFileStream::fmCreate);
  EXPECT_THROW(TFileStream(path, TFileStream::fmOpenRead), EFOpenError);
  EXPECT_THROW(ExistingFileSize(path), EInOutError);
}
#else
// An entry's file never follows the last component: a link (to a file outside, dangling, to a
// read-only file) or a FIFO at the path is replaced by a regular file, and what a link pointed
// to stays as it was. The free-space measure does not open them either.
TEST(FileStream, CreateModeReplacesLinksAndFifos) {
  testsupport::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path outside = dir.Path() / "outside.txt";
  std::ofstream(outside) << "keep";
  const fs::path readOnly = dir.Path() / "ro.txt";
  std::ofstream(readOnly) << "ro";
  fs::permissions(readOnly, fs::perms::owner_read);
  struct Case {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& outside, const fs::path& readOnly);
  };
  const Case cases[] = {
      {"link to a file", [](auto& at, auto& o, auto&) { fs::create_symlink(o, at); }},
      {"dangling link", [](auto& at, auto&, auto&) { fs::create_symlink("nowhere", at); }},
      {"link to a read-only file", [](auto& at, auto&, auto& r) { fs::create_symlink(r, at); }},
      {"FIFO", [](auto& at, auto&, auto&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path at = dir.Path() / ("out" + std::to_string(i++));
    c.make(at, outside, readOnly);
    EXPECT_FALSE(FileExists(at.string()));  // nothing there is measured: it is replaced
    {
      TFileStream file(at.string(), TFileStream::fmCreateEntry);
      file.WriteBuffer("new", 3);
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
    EXPECT_EQ(fs::file_size(at), 3u);
  }
  std::ifstream in(outside);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep");
  EXPECT_EQ(fs::file_size(readOnly), 2u);
}

// A device at an entry's path is refused and stays; plain create mode writes into what it finds
// (quarnel writes its own outputs to devices such as /dev/null that way).
TEST(FileStream, EntryFileRefusesADevice) {
  testsupport::TempDir dir;
  const std::string device = dir.Folder() + "null";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "making a device needs root";
  EXPECT_THROW(TFileStream(device, TFileStream::fmCreateEntry), EFCreateError);
  EXPECT_NO_THROW(TFileStream(device, TFileStream::fmCreate).WriteBuffer("x", 1));
  struct stat st;
  ASSERT_EQ(lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A file read as it stands (one to be packed) is a regular file, also through a link. A FIFO
// there is refused at once: an open that waited for a writer would hold the reader for good.
TEST(FileStream, OpenReadFileTakesOnlyRegularFiles) {
  testsupport::TempDir dir;
  const std::string file = dir.Folder() + "f.bin";
  const std::string link = dir.Folder() + "link";
  const std::string fifo = dir.Folder() + "fifo";
  const std::string folder = dir.Folder() + "sub";
  { TFileStream(file, TFileStream::fmCreate).WriteBuffer("abc", 3); }
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const struct {
    std::string path;
    int error;  // 0: opens
  } cases[] = {{file, 0}, {link, 0}, {fifo, ENODEV}, {folder, EISDIR}, {"/dev/null", ENODEV}};
  for (const auto& c : cases) {
    TFileStream f;
    errno = 0;
    const Fault fault = f.Open(c.path, TFileStream::fmOpenReadFile);
    if (c.error == 0) {
      EXPECT_FALSE(fault) << c.path;
      EXPECT_EQ(f.Size(), 3) << c.path;
    } else {
      EXPECT_TRUE(fault) << c.path;
      EXPECT_EQ(errno, c.error) << c.path;
    }
  }
}
#endif

}  // namespace
}  // namespace platform
