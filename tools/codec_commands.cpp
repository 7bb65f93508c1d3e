// expand and compress: one codec run over raw bytes, from a file or standard input to a file or
// standard output.
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "codecs/frame.h"
#include "codecs/lzh.h"
#include "codecs/lzh_best.h"
#include "codecs/lzh_parallel.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "tools/archive_input.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/job_count.h"
#include "tools/messages.h"
#include "tools/output_file.h"
#include "tools/progress.h"
#include "tools/stdio_stream.h"
#include "tools/system_path.h"

namespace tools {
namespace {

// The largest input of one run: RunCodec counts its source in a signed 32-bit size.
constexpr int64_t kMaxRunInput = std::numeric_limits<int32_t>::max();
constexpr const char* kTooLargeForARun =
    "it holds more than 2147483647 bytes, the most one codec run takes";

}  // namespace

void CodecCommand(const Options& options, CommandContext& context) {
  // Raw bytes through standard input or output must pass unchanged (no CR LF on Windows).
  if (options.input.empty() || options.output.empty()) SetBinaryStdio();
  // The run must know its source size in advance: standard input, a pipe or a device is read to
  // its end first.
  std::unique_ptr<platform::ByteStream> in =
      OpenInput(options.input.empty() ? "-" : options.input, context.dataIn, kTooLargeForARun);
  int64_t size = in->Size();
  if (size > kMaxRunInput) throw ECommandError(Quoted(options.input) + ": " + kTooLargeForARun);
  in->Seek(0, platform::SeekOrigin::soBeginning);

  // Compressed bytes on a terminal are of no use and can upset it (as gzip and xz, refused).
  if (options.output.empty() && options.command == Command::kCompress &&
      IsTerminal(context.dataOut))
    throw ECommandError(
        "compressed data is not written to a terminal: name an output file or use a pipe");
  std::unique_ptr<TStdioStream> stdoutStream;
  std::unique_ptr<TOutputFile> outputFile;
  platform::ByteStream* out = nullptr;
  if (options.output.empty()) {
    stdoutStream = std::make_unique<TStdioStream>(context.dataOut);
    out = stdoutStream.get();
  } else {
    // Creating the output would empty the input before it is read.
    std::error_code ec;
    if (!options.input.empty() && std::filesystem::equivalent(PathFromSystem(options.input),
                                                              PathFromSystem(options.output), ec))
      throw ECommandError("input and output are the same file: " + Quoted(options.output));
    outputFile = std::make_unique<TOutputFile>(options.output);
    out = &outputFile->Stream();
  }

  TProgressBar bar(context.err, context.progress);
  codecs::TShowProgressEvent draw = bar.Handler();
  codecs::TShowProgressEvent progress = [&outputFile, &draw](int32_t& percentage) {
    if (outputFile) outputFile->CheckInterrupt();
    if (draw) draw(percentage);
  };
  uint32_t checksum = 0;
  const codecs::TCProcessMode mode =
      options.command == Command::kExpand ? codecs::pmExpand : codecs::pmCompress;
  try {
    if (options.best)
      codecs::RunCompressor(progress, *out, *in, static_cast<int32_t>(size),
                            codecs::CompressLzhBest, checksum);
    else if (mode == codecs::pmCompress && options.method == codecs::mtLZH)
      // The match search on -j threads; the stream is the same for every count.
      codecs::RunLzhCompressor(progress, *out, *in, static_cast<int32_t>(size),
                               JobCount(options.jobs), checksum);
    else
      codecs::RunCodec(progress, *out, *in, static_cast<int32_t>(size),
                       options.size < 0 ? 0 : options.size, options.method, checksum, mode);
  } catch (const platform::EWriteError&) {
    if (options.output.empty()) throw ECommandError(StdoutWriteFailure());
    RethrowInEnglish("", options.output);
  }
  // Raw LZH data carries no checksum: output that differs from --size (data that ends early, or
  // whose last token runs past it), or input left unread once --size bytes are out (a block or
  // more: the frame reads in blocks), is the one sign of a cut or damaged input or a wrong size,
  // and no success. RLE data ends where its input does; a --size given is checked the same way.
  // The count that came out is not told: past the real end the decoder reads padding bits.
  if (mode == codecs::pmExpand && (options.method == codecs::mtLZH || options.size >= 0)) {
    const int64_t produced = out->Seek(0, platform::SeekOrigin::soCurrent);
    const int64_t unread = in->Size() - in->Position();
    if (produced != options.size || (options.method == codecs::mtLZH && unread > 0))
      throw platform::Exception(
          Quoted(options.input.empty() ? std::string("standard input") : options.input) +
          ": damaged data, or not the size given: it does not expand to " +
          std::to_string(options.size) + " bytes" + (outputFile ? "; nothing was kept" : ""));
  }
  if (outputFile) outputFile->Commit();
}

}  // namespace tools
