// quarnel: make and inspect what the launcher carries. `quarnel --help` lists the commands.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/messages.h"
#include "tools/options.h"
#include "tools/output_file.h"
#include "tools/output_target.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  tools::ParseResult parsed = tools::ParseCommandLine(args);
  switch (parsed.kind) {
    case tools::ParseResult::Kind::kMessage:
      std::cout << parsed.text;
      return 0;
    case tools::ParseResult::Kind::kUsageError:
      std::cerr << parsed.text;
      return 2;
    case tools::ParseResult::Kind::kRun:
      break;
  }
  tools::LetOversizedWritesFail();
  tools::CommandContext context{std::cout, std::cerr, stdin, stdout, tools::StderrIsTerminal()};
  context.executable = platform::ModuleFileName();
  if (const char* stubs = std::getenv("QUARNEL_STUB_DIR")) context.stubFolder = stubs;
  try {
    tools::RunCommand(parsed.options, context);
  } catch (const std::exception& e) {
    // quarnel's own words for the component's and the platform's texts (errno still tells the
    // reason of a file error here, so the message is made first).
    const std::string message = tools::EnglishMessage(e, parsed.options.archive, "");
    std::cout.flush();
    std::cerr << "quarnel: " << message << '\n';
    // Interrupted: its work cleaned up, the program ends as the signal would have ended it.
    if (auto* interrupted = dynamic_cast<const tools::EInterrupted*>(&e)) {
      std::cerr.flush();
      tools::EndBySignal(interrupted->Signal());
    }
    return 1;
  }
  errno = 0;
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "quarnel: " << tools::StdoutWriteFailure() << '\n';
    return 1;
  }
  return context.failed ? 1 : 0;
}
