// extract on several threads. The main thread walks the archive first and applies the rules to
// every entry (extract_rules.h); workers then write the entries, each entry by one worker reading
// the archive through a stream of its own, and the main thread takes their results in archive
// order: it reports refusals, prints the paths written and stops at the first failure as one
// thread does. A worker writes only where nothing stood before, so that the files of entries
// after a failure, which one thread would never have written, can be removed without losing a
// file; an entry whose path is taken is written by the main thread in its turn.
//
// Where the entries couple, order would matter, and the archive is left to one thread: two
// entries naming one file (the later wins), an entry whose file is a folder of another, a link
// among the folders on the way (two names may then lead to one file), and too little free
// space for all entries together (each may fit alone, and which one fails depends on order).
#pragma once

#include <string>
#include <vector>

#include "platform/strings.h"
#include "tools/extract_rules.h"
#include "tools/interrupt.h"
#include "tools/progress.h"

namespace tools {

// The entries (test's too) that the thread reporting the results expands itself while it waits
// for another: those of at most a few milliseconds' work, so that a fault of the entry it waits
// for is reported as soon as a worker meets it.
constexpr int32_t kHelpableEntrySize = 1 << 20;

// What an extraction wrote: the paths as shown, in archive order, and the entry names the name
// list let through.
struct TExtractDone {
  std::vector<std::string> written;
  platform::TStringList seen;
};

enum class TThreadedExtract {
  kDeclined,  // nothing written or reported: extract the archive on one thread
  kDone,      // every wanted entry went through the rules; done holds what was written
  kEnded,     // a failure was reported (as a truncated archive) and the command is over
};

// Extracts the archive in source (a file read by position, its stream free for the walk) with
// `threads` workers, or declines. wanted, when not null, selects entries by name without regard
// to case. Failures are raised as one thread raises them, in English, after the paths written
// are printed.
TThreadedExtract ExtractOnThreads(const TExtractSetup& setup, platform::ByteStream& source,
                                  const platform::TStringList* wanted, int threads,
                                  const TInterruptWatch& interrupt, TProgressBar& bar,
                                  TExtractDone& done);

}  // namespace tools
