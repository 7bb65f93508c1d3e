// Dispatch from the parsed command line to the command.
#include "tools/commands.h"

namespace tools {

// Sends the parsed command to its function, and prints failures and warnings that the work
// continues after. Both reporters flush out before writing to err, so a message appears after the
// listing lines already printed when both streams share a terminal. Only ReportFailure sets
// context.failed, which the caller turns into exit code 1.
void ReportFailure(CommandContext& context, const std::string& message) {
  context.out.flush();
  context.err << "quarnel: " << message << '\n';
  context.failed = true;
}

void ReportWarning(CommandContext& context, const std::string& message) {
  context.out.flush();
  context.err << "quarnel: warning: " << message << '\n';
}

void RunCommand(const Options& options, CommandContext& context) {
  switch (options.command) {
    case Command::kList:
      ListCommand(options, context);
      break;
    case Command::kTest:
      TestCommand(options, context);
      break;
    case Command::kExtract:
      ExtractCommand(options, context);
      break;
    case Command::kExpand:
    case Command::kCompress:
      CodecCommand(options, context);
      break;
    case Command::kPack:
      PackCommand(options, context);
      break;
    case Command::kEmbed:
      EmbedCommand(options, context);
      break;
  }
}

}  // namespace tools
