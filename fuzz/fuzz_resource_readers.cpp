// The resource readers of `quarnel embed` and `--module` on arbitrary files: the PE resource
// directory reader, the ELF resource table reader and the embedded-archive lookup either succeed
// or raise one of the project's exceptions. The lookup that reads only ranges of an open file
// (what --module does) must agree with the one over the whole file in memory: the same archive
// bytes, or the same failure.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/exceptions.h"
#include "platform/restable.h"
#include "platform/stream.h"
#include "tools/exe_format/byte_source.h"
#include "tools/exe_format/launcher_resource.h"
#include "tools/exe_format/pe_resources.h"
#include "tools/exe_format/range_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  try {
    tools::ReadPeResources(file);
  } catch (const platform::Exception&) {
  }
  platform::ResourceTrailer trailer;
  std::vector<platform::ResourceEntry> entries;
  try {
    platform::ParseResourceTable(file, trailer, entries);
  } catch (const platform::Exception&) {
  }

  std::vector<uint8_t> whole;
  std::string wholeError;
  try {
    whole = tools::ReadEmbeddedArchive(file);
  } catch (const platform::Exception& e) {
    wholeError = e.Message();
  }
  std::vector<uint8_t> ranged;
  std::string rangedError;
  try {
    auto stream = std::make_unique<platform::TMemoryStream>(file);
    tools::StreamSource source(*stream, file.size());
    const tools::ArchiveRange range = tools::LocateEmbeddedArchive(source);
    tools::TRangeStream archive(std::move(stream), static_cast<int64_t>(range.offset),
                                static_cast<int64_t>(range.size));
    ranged.resize(range.size + 1);
    int32_t got = 0;
    for (int32_t n;
         (n = archive.Read(ranged.data() + got, static_cast<int32_t>(ranged.size()) - got)) > 0;)
      got += n;
    ranged.resize(static_cast<size_t>(got));
  } catch (const platform::Exception& e) {
    rangedError = e.Message();
  }
  if (wholeError != rangedError || (wholeError.empty() && whole != ranged)) std::abort();
  return 0;
}
