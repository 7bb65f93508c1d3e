// Writing archives: placeholder headers first, the data streamed behind them, then the headers
// completed in place.
#include "tools/archive_writer/archive_writer.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>

#include "codecs/lzh_best.h"
#include "codecs/lzh_parallel.h"
#include "platform/exceptions.h"
#include "platform/fs.h"
#include "tools/archive_writer/cut_stream.h"

namespace tools {

using expander::EntryHeader;
using platform::SeekOrigin;

namespace {

// Writes an archive into a seekable stream in one pass. The constructor reserves a zeroed archive
// header. Each AddStream reserves a zeroed entry header and the name, streams the coded or stored
// data behind them, then seeks back to write the finished header and returns to the end.
// totalSize_ adds up expanded sizes from AddStream and AddEntryBytes, and Finish writes the
// archive header from it, so Finish must come after the last entry. Overrides replace computed
// fields just before each header is encoded.
constexpr int32_t StoreBlockSize = codecs::CodecBufferSize;
// Attribute bits an entry carries: read-only, hidden, system, archive.
constexpr uint32_t EntryAttributeMask =
    platform::kFileAttributeReadOnly | platform::kFileAttributeHidden |
    platform::kFileAttributeSystem | platform::kFileAttributeArchive;

// Replaces the field only when the override holds a value, so an unset override keeps the computed
// one.
template <typename T>
void Apply(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}

}  // namespace

ArchiveWriter::ArchiveWriter(platform::ByteStream& out, const std::string& methodId,
                             ArchiveHeaderOverrides headerOverrides)
    : out_(out),
      start_(out.Position()),
      methodId_(methodId),
      headerOverrides_(std::move(headerOverrides)),
      buffer_(StoreBlockSize) {
  // The reserved header puts the first entry right after start_ + ArchiveHeaderSize; Finish writes
  // over these bytes at start_.
  const expander::ArchiveHeaderBytes placeholder{};
  out_.WriteBuffer(placeholder.data(), expander::ArchiveHeaderSize);
}

EntryHeader ArchiveWriter::AddFile(const std::string& path, const std::string& name,
                                   const EntryOptions& options) {
  platform::TFileStream file(path, platform::TFileStream::fmOpenReadFile);
  const int64_t size = file.Size();
  // The size check throws before AddStream writes anything, so a file that is too large leaves the
  // output unchanged.
  if (size > std::numeric_limits<int32_t>::max())
    throw platform::Exception("File too large for an archive entry: " + path);
  uint32_t attributes = platform::GetFileAttributesOf(path);
  // When the attributes cannot be read, only the archive bit is set; otherwise the bits outside
  // the four in EntryAttributeMask, such as the directory bit, are dropped.
  attributes = attributes == platform::kInvalidFileAttributes ? platform::kFileAttributeArchive
                                                              : attributes & EntryAttributeMask;
  return AddStream(name, file, static_cast<int32_t>(size),
                   options.FileDate.value_or(platform::GetFileDosDateTime(path)),
                   options.Attributes.value_or(static_cast<uint16_t>(attributes)), options);
}

EntryHeader ArchiveWriter::AddBuffer(const std::string& name, const std::vector<uint8_t>& data,
                                     const EntryOptions& options) {
  if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw platform::Exception("Data too large for an archive entry: " + name);
  platform::TMemoryStream source(data);
  return AddStream(name, source, static_cast<int32_t>(data.size()),
                   options.FileDate.value_or(CurrentDosDateTime()),
                   options.Attributes.value_or(platform::kFileAttributeArchive), options);
}

EntryHeader ArchiveWriter::AddStream(const std::string& name, platform::ByteStream& source,
                                     int32_t size, uint32_t fileDate, uint16_t attributes,
                                     const EntryOptions& options) {
  // NameLength is a signed 16-bit field, so names longer than 32767 bytes are refused before any
  // header byte is written.
  if (name.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    throw platform::Exception("Entry name too long: " + name);

  // headerPos is kept so the finished header can be written back over the placeholder once the
  // stored size is known.
  const int64_t headerPos = out_.Position();
  const expander::EntryHeaderBytes placeholder{};
  out_.WriteBuffer(placeholder.data(), expander::EntryHeaderSize);
  out_.WriteBuffer(name.data(), static_cast<int32_t>(name.size()));
  const int64_t dataPos = out_.Position();

  uint8_t method = options.Method;
  uint32_t sum = 0;
  const int64_t sourceStart = source.Position();
  // Best LZH uses the least-cost compressor, RLE and LZH use the codec frame (with the LZH match
  // search on several threads when Threads > 1), and any other code is copied as is by StoreCopy
  // while its code is still written into the header.
  if (method == expander::mtLZH && options.Best) {
    codecs::RunCompressor(Progress, out_, source, size, codecs::CompressLzhBest, sum);
  } else if (method == expander::mtRLE || method == expander::mtLZH) {
    if (method == expander::mtLZH && options.Threads > 1)
      codecs::RunLzhCompressor(Progress, out_, source, size, options.Threads, sum);
    else
      codecs::RunCodec(Progress, out_, source, size, 0, method, sum, codecs::pmCompress);
    // An LZH stream is final once written, so the choice is made on the whole of it: the
    // attempt is cut off and the same bytes are read again for RLE.
    if (method == expander::mtLZH && options.RleWhenNotSmaller &&
        out_.Position() - dataPos >= size) {
      // The test is stored >= size. For example, 1000 input bytes that give 1000 or more LZH bytes
      // switch to RLE, and empty data (size 0) always does.
      method = expander::mtRLE;
      source.Seek(sourceStart, SeekOrigin::soBeginning);
      CutStream(out_, dataPos);
      // sum is reset so that the RLE run starts its checksum from zero, just as the first attempt
      // did.
      sum = 0;
      codecs::RunCodec(Progress, out_, source, size, 0, method, sum, codecs::pmCompress);
    }
  } else {
    sum = StoreCopy(source, size);
  }
  // A codec run ends early where its source does: a file that shrank since its size was taken
  // would get a header whose size its data does not have.
  if (source.Position() - sourceStart != size) throw platform::EReadError();
  const int64_t endPos = out_.Position();
  const int64_t stored = endPos - dataPos;
  if (stored > std::numeric_limits<int32_t>::max())
    throw platform::Exception("Stored data too large for an archive entry: " + name);

  EntryHeader header;
  header.NameLength = static_cast<int16_t>(name.size());
  header.FileDate = fileDate;
  header.Attributes = attributes;
  header.ExpandedSize = size;
  header.StoredSize = static_cast<int32_t>(stored);
  header.MethodCode = method;
  // The addition wraps modulo 2^32: a sum of 0xFFFFFFF0 plus a key of 0x20 gives 0x10.
  header.Checksum = sum + static_cast<uint32_t>(options.LockKey);
  header.Locked = options.LockKey != 0 ? 1 : 0;
  const EntryHeaderOverrides& o = options.Override;
  // Overrides are applied after the real values are computed, so a test header can contradict the
  // name and data bytes already written.
  Apply(header.NameLength, o.NameLength);
  Apply(header.FileDate, o.FileDate);
  Apply(header.Attributes, o.Attributes);
  Apply(header.ExpandedSize, o.ExpandedSize);
  Apply(header.StoredSize, o.StoredSize);
  Apply(header.MethodCode, o.MethodCode);
  Apply(header.Checksum, o.Checksum);
  Apply(header.Locked, o.Locked);

  const expander::EntryHeaderBytes bytes = expander::EncodeEntryHeader(header);
  out_.Seek(headerPos, SeekOrigin::soBeginning);
  out_.WriteBuffer(bytes.data(), expander::EntryHeaderSize);
  // Returning to endPos puts the next entry header directly after this entry's data.
  out_.Seek(endPos, SeekOrigin::soBeginning);

  // The real size is added, not an overridden ExpandedSize, so the archive's TotalSize follows the
  // actual data unless it is overridden itself.
  totalSize_ += size;
  return header;
}

void ArchiveWriter::AddEntryBytes(const uint8_t* bytes, size_t length, int32_t expandedSize) {
  for (size_t done = 0; done < length;) {
    // WriteBuffer takes a 32-bit count, so the bytes go out in chunks of at most 2^30: 3 GiB is
    // written as three 1 GiB writes.
    const size_t n = std::min(length - done, size_t{1} << 30);
    out_.WriteBuffer(bytes + done, static_cast<int32_t>(n));
    done += n;
  }
  // expandedSize is not checked here; Finish refuses a total above the 32-bit limit.
  totalSize_ += expandedSize;
}

uint32_t ArchiveWriter::StoreCopy(platform::ByteStream& source, int32_t size) {
  uint32_t sum = 0;
  int32_t left = size;
  while (left > 0) {
    const int32_t want = left < StoreBlockSize ? left : StoreBlockSize;
    // A short read is allowed and the loop asks for the rest. Only a read of zero or fewer bytes
    // means the source ended early.
    const int32_t n = source.Read(buffer_.data(), want);
    if (n <= 0) throw platform::EReadError();
    for (int32_t i = 0; i < n; ++i) sum += buffer_[static_cast<size_t>(i)];
    out_.WriteBuffer(buffer_.data(), n);
    left -= n;
    // Stored data reports its progress per block as the codec frame does (the value set by the
    // handler is not used: a stored copy has no input to stop), so that a long copy shows
    // progress and a handler may end it by an exception.
    if (Progress) {
      // The product is computed in 64 bits, so it cannot overflow: a size of 2000000000 with
      // 1000000000 bytes left gives 50. size is positive here because the loop runs only while
      // left > 0.
      int32_t percent = static_cast<int32_t>((int64_t{size} - left) * 100 / size);
      Progress(percent);
    }
  }
  return sum;
}

int64_t ArchiveWriter::Finish() {
  // The header field is 32-bit. A total above that limit is allowed only when TotalSize is
  // overridden, and the override then replaces the truncated value.
  if (totalSize_ > std::numeric_limits<int32_t>::max() && !headerOverrides_.TotalSize)
    throw platform::Exception("Archive too large: the expanded sizes exceed 2147483647 bytes");
  const ArchiveHeaderOverrides& o = headerOverrides_;
  expander::ArchiveHeader header =
      expander::MakeArchiveHeader(o.MethodId.value_or(methodId_), static_cast<int32_t>(totalSize_));
  Apply(header.Signature, o.Signature);
  Apply(header.TotalSize, o.TotalSize);
  Apply(header.ArchiveType, o.ArchiveType);
  Apply(header.Reserved, o.Reserved);

  const int64_t endPos = out_.Position();
  const expander::ArchiveHeaderBytes bytes = expander::EncodeArchiveHeader(header);
  out_.Seek(start_, SeekOrigin::soBeginning);
  out_.WriteBuffer(bytes.data(), expander::ArchiveHeaderSize);
  out_.Seek(endPos, SeekOrigin::soBeginning);
  // The length is measured from start_, so an archive written after other bytes in out reports
  // only its own length.
  return endPos - start_;
}

uint32_t CurrentDosDateTime() {
  const std::time_t now = std::time(nullptr);
  // The result of std::localtime points to a shared static object, so it is copied at once.
  // tm_year counts from 1900 and tm_mon from 0, which is why 1900 and 1 are added.
  const std::tm local = *std::localtime(&now);
  platform::DosDateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     local.tm_sec};
  return platform::EncodeDosDateTime(t);
}

void TruncateFile(const std::string& path, int64_t length) {
  // std::filesystem::resize_file throws filesystem_error when the file cannot be resized.
  std::filesystem::resize_file(path, static_cast<uintmax_t>(length));
}

}  // namespace tools
