// The line that `quarnel list` prints for an entry:
//   method, expanded size, stored size, date and time, attributes, lock, name
//   "lzh          486        271  1997-06-04 16:04:34  ---A  -  readme.txt"
// Attributes are R (read-only), H (hidden), S (system), A (archive) or "-"; the lock column is
// "L" for a locked entry. The name is shown as stored, except that control characters are shown
// as "?": a hostile name must neither break the one-line-per-entry output nor drive the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "expander/archive_format.h"

namespace tools {

std::string FormatListLine(const expander::EntryHeader& entry, const std::string& name);
// The column titles above the lines, and the totals line below them:
//   "total       13950       6703  48.0%                        4 entries"
// with the packed size as a share of the expanded size ("-" when nothing was expanded).
std::string FormatListHeader();
std::string FormatListTotals(int32_t entries, int64_t size, int64_t packed);
// out as a percentage of in, one decimal ("48.0%"), or "-" when in is 0.
std::string FormatRatio(int64_t in, int64_t out);

// The name with every control character (0x00..0x1F, 0x7F) replaced by "?".
std::string PrintableName(std::string name);

}  // namespace tools
