// The commands of the quarnel tool. Each reads its inputs, does its work and raises an exception
// (derived from platform::Exception, with quarnel's English message) on a failure that ends it;
// the caller prints "quarnel: MESSAGE" and exits with 1. A failure after which the work can go on
// (an entry refused, a name not found) is reported at once and sets context.failed.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "tools/options.h"

namespace tools {

struct CommandContext {
  std::ostream& out;            // listings and the paths written
  std::ostream& err;            // the progress bar, warnings and failures the work goes on after
  std::FILE* dataIn;            // raw input of expand and compress when no file is named
  std::FILE* dataOut;           // raw output of expand and compress when no file is named
  bool progress;                // draw a progress bar on err (it is a terminal)
  std::string executable = {};  // the program's own file, where the launcher stubs are sought
  std::string stubFolder = {};  // QUARNEL_STUB_DIR: the folder of the stubs, empty when not set
  bool failed = false;          // a failure was reported and the command went on: exit 1 at end
};

// Reports a failure after which the command goes on ("quarnel: MESSAGE" on err).
void ReportFailure(CommandContext& context, const std::string& message);
// Reports a warning ("quarnel: warning: MESSAGE" on err); the exit code stays.
void ReportWarning(CommandContext& context, const std::string& message);

void RunCommand(const Options& options, CommandContext& context);

// One command each; RunCommand picks by options.command.
void ListCommand(const Options& options, CommandContext& context);
void TestCommand(const Options& options, CommandContext& context);
void ExtractCommand(const Options& options, CommandContext& context);
void CodecCommand(const Options& options, CommandContext& context);  // expand and compress
void PackCommand(const Options& options, CommandContext& context);
void EmbedCommand(const Options& options, CommandContext& context);

}  // namespace tools
