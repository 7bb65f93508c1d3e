// Formatting of list lines.
#include "tools/listing.h"

#include <cstdio>

#include "platform/fs.h"

namespace tools {
namespace {

// Codes the listing does not name are shown by number, so a code of 7 reads "m7".
std::string MethodName(uint8_t code) {
  switch (code) {
    case expander::mtNone:
      return "none";
    case expander::mtRLE:
      return "rle";
    case expander::mtLZH:
      return "lzh";
    case expander::mtCustom:
      return "custom";
    default:
      return "m" + std::to_string(code);
  }
}

}  // namespace

std::string FormatListLine(const expander::EntryHeader& entry, const std::string& name) {
  platform::DosDateTime t = platform::DecodeDosDateTime(entry.FileDate);
  const uint16_t a = entry.Attributes;
  // Four flag letters and a terminating NUL, so the array prints with %s.
  char attributes[5] = {(a & platform::kFileAttributeReadOnly) ? 'R' : '-',
                        (a & platform::kFileAttributeHidden) ? 'H' : '-',
                        (a & platform::kFileAttributeSystem) ? 'S' : '-',
                        (a & platform::kFileAttributeArchive) ? 'A' : '-', 0};
  char line[128];
  // The fixed columns fit in the 128-byte buffer; the name is appended after formatting, so a long
  // name is never cut short by it.
  std::snprintf(line, sizeof line, "%-6s %10ld %10ld  %04d-%02d-%02d %02d:%02d:%02d  %s  %s  ",
                MethodName(entry.MethodCode).c_str(), static_cast<long>(entry.ExpandedSize),
                static_cast<long>(entry.StoredSize), t.year, t.month, t.day, t.hour, t.minute,
                t.second, attributes, entry.Locked > 0 ? "L" : "-");
  return line + PrintableName(name);
}

std::string FormatListHeader() {
  char line[128];
  // The widths repeat those of FormatListLine, with 19 for "YYYY-MM-DD HH:MM:SS" and 4 for the
  // attribute letters, so the titles sit above their columns.
  std::snprintf(line, sizeof line, "%-6s %10s %10s  %-19s  %-4s  %s  %s", "method", "size",
                "packed", "modified", "attr", "L", "name");
  return line;
}

std::string FormatListTotals(int32_t entries, int64_t size, int64_t packed) {
  char line[128];
  // The ratio is printed in the date column, so 13950 and 6703 give "48.0%" under "modified", and
  // a single entry reads "1 entry".
  std::snprintf(line, sizeof line, "%-6s %10lld %10lld  %-19s  %-4s  %s  %ld %s", "total",
                static_cast<long long>(size), static_cast<long long>(packed),
                FormatRatio(size, packed).c_str(), "", " ", static_cast<long>(entries),
                entries == 1 ? "entry" : "entries");
  return line;
}

std::string FormatRatio(int64_t in, int64_t out) {
  // With nothing expanded there is no share to show, and this also keeps the division away from
  // zero.
  if (in <= 0) return "-";
  char text[32];
  // out over in as a percentage: 6703 of 13950 is 48.05, printed with one decimal as "48.0%".
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(out) / in);
  return text;
}

std::string PrintableName(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

}  // namespace tools
