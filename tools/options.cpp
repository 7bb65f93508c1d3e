// Parsing of the quarnel command line: one table row per command with its usage, help and the
// options it takes; options and operands may come in any order, "--" ends the options.
#include "tools/options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/name_codepage.h"

#ifndef QUARNEL_VERSION
// Used when the build supplies no version, so "--version" then prints "quarnel 0".
#define QUARNEL_VERSION "0"
#endif

namespace tools {
namespace {

// Each option is a single bit, so a command's accepted options and the options seen so far are
// both plain bitmasks.
enum OptionId : unsigned {
  kOptModule = 1u << 0,
  kOptKey = 1u << 1,
  kOptUnsafe = 1u << 2,
  kOptDir = 1u << 3,
  kOptMethod = 1u << 4,
  kOptSize = 1u << 5,
  kOptOutput = 1u << 6,
  kOptStub = 1u << 7,
  kOptArchive = 1u << 8,
  kOptBest = 1u << 9,
  kOptLauncher = 1u << 10,
  kOptTarget = 1u << 11,
  kOptCodePage = 1u << 12,
  kOptExclude = 1u << 13,
  kOptQuiet = 1u << 14,
  kOptIcon = 1u << 15,
  kOptVersionInfo = 1u << 16,
  kOptJobs = 1u << 17,
};

// The options that brand a Windows launcher.
constexpr unsigned kOptBranding = kOptIcon | kOptVersionInfo;

// One row per option; lookups by long or short name search the table in order.
struct OptionRule {
  OptionId id;
  const char* longName;  // without "--"
  char shortName;        // 0 when there is none
  bool takesValue;
  bool repeatable;  // may be given more than once
};

// Only exclude and version-info are repeatable; every other option may appear once per command
// line.
constexpr OptionRule kOptionRules[] = {
    {kOptModule, "module", 0, false, false},          {kOptKey, "key", 0, true, false},
    {kOptUnsafe, "unsafe-paths", 0, false, false},    {kOptDir, "directory", 'C', true, false},
    {kOptMethod, "method", 'm', true, false},         {kOptSize, "size", 0, true, false},
    {kOptOutput, "output", 'o', true, false},         {kOptStub, "stub", 0, true, false},
    {kOptArchive, "archive", 0, true, false},         {kOptBest, "best", 0, false, false},
    {kOptLauncher, "launcher", 0, true, false},       {kOptTarget, "target", 0, true, false},
    {kOptCodePage, "codepage", 0, true, false},       {kOptExclude, "exclude", 0, true, true},
    {kOptQuiet, "quiet", 'q', false, false},          {kOptIcon, "icon", 0, true, false},
    {kOptVersionInfo, "version-info", 0, true, true}, {kOptJobs, "jobs", 'j', true, false},
};

// The help line of --codepage, shared by the commands that read or write entry names.
// The help line of -j, shared by the commands that spread their work over threads.
#define QUARNEL_JOBS_HELP \
  "  -j, --jobs N  threads to use (default: the cores this process may run on)\n"

// Pasted by string-literal concatenation into the help of the commands that read or write entry
// names.
#define QUARNEL_CODEPAGE_HELP \
  "  --codepage N  Windows code page of the entry names: 1252 (default), 1250-1258 or 874\n"

// options is tested against an OptionId bit before the option is applied. minOperands and
// maxOperands bound the operands left after the options.
struct CommandRule {
  Command command;
  const char* name;
  const char* summary;
  const char* usage;  // after "quarnel "
  const char* help;   // option lines
  unsigned options;   // OptionId bits accepted
  int minOperands;
  int maxOperands;  // -1: no limit
};

// The order of the rows is the order of the command list in the general help.
constexpr CommandRule kCommands[] = {
    {Command::kList, "list", "list the entries of an archive",
     "list [--module] [--codepage N] ARCHIVE",
     "  --module      ARCHIVE is a launcher; read its \"MyArchiv\" resource\n" QUARNEL_CODEPAGE_HELP
     "  ARCHIVE       \"-\" reads the archive from standard input\n",
     kOptModule | kOptCodePage, 1, 1},
    {Command::kTest, "test", "expand every entry without writing files and verify it",
     "test [--module] [--key N] [--unsafe-paths] [--codepage N] [-j N] [-q] ARCHIVE",
     "  --module      ARCHIVE is a launcher; read its \"MyArchiv\" resource\n"
     "  --key N       key for locked entries\n"
     "  --unsafe-paths  accept rooted names, drive letters and \"..\" in entry "
     "names\n" QUARNEL_CODEPAGE_HELP QUARNEL_JOBS_HELP "  -q, --quiet   no progress bar\n"
     "  ARCHIVE       \"-\" reads the archive from standard input\n",
     kOptModule | kOptKey | kOptUnsafe | kOptCodePage | kOptJobs | kOptQuiet, 1, 1},
    {Command::kExtract, "extract", "expand the entries of an archive into a folder",
     "extract [--module] [-C DIR] [--key N] [--unsafe-paths] [--codepage N] [-j N] [-q] ARCHIVE "
     "[NAME...]",
     "  -C DIR        write below DIR (default: the current folder)\n"
     "  --module      ARCHIVE is a launcher; read its \"MyArchiv\" resource\n"
     "  --key N       key for locked entries\n"
     "  --unsafe-paths  accept rooted names, drive letters, \"..\" in entry names and folder\n"
     "                links that lead outside DIR\n" QUARNEL_CODEPAGE_HELP
     QUARNEL_JOBS_HELP
     "  -q, --quiet   no progress bar\n"
     "  ARCHIVE       \"-\" reads the archive from standard input\n"
     "  NAME...       expand only the entries of these names (case ignored, \"/\" or \"\\\")\n",
     kOptModule | kOptDir | kOptKey | kOptUnsafe | kOptCodePage | kOptJobs | kOptQuiet, 1, -1},
    {Command::kExpand, "expand", "expand raw codec data", "expand -m rle|lzh [--size N] [IN [OUT]]",
     "  -m rle|lzh    codec\n"
     "  --size N      number of bytes to produce (required for lzh; for rle, checked)\n"
     "  IN, OUT       files; standard input and output when left out or \"-\"\n",
     kOptMethod | kOptSize, 0, 2},
    {Command::kCompress, "compress", "compress raw bytes with a codec",
     "compress -m rle|lzh [--best] [-j N] [IN [OUT]]",
     "  -m rle|lzh    codec\n"
     "  --best        lzh: a slower parse that writes a smaller stream\n"
     "  -j, --jobs N  lzh: search for matches on N threads (default: the cores this process\n"
     "                may use); the stream is the same for every N. rle and --best use one\n"
     "                thread\n"
     "  IN, OUT       files; standard input and output when left out or \"-\"\n",
     kOptMethod | kOptBest | kOptJobs, 0, 2},
    {Command::kPack, "pack", "write an archive of files and folders",
     "pack -o ARCHIVE [-m none|rle|lzh] [--best] [--launcher windows|linux [--stub EXE]\n"
     "               [--icon FILE.ico] [--version-info KEY=VALUE]...] [-C DIR]\n"
     "               [--exclude PATTERN]... [--codepage N] [-j N] [-q] PATH...",
     "  -o ARCHIVE    archive to write (with --launcher: the launcher); \"-\" writes the\n"
     "                archive to standard output\n"
     "  -m METHOD     none, rle or lzh for every entry (default: lzh, or rle for an entry\n"
     "                that lzh does not make smaller)\n"
     "  --best        lzh for every entry, with a slower parse that writes smaller ones\n"
     "  --launcher windows|linux  write a launcher that carries the archive, made from the\n"
     "                installed stub for that system\n"
     "  --stub EXE    with --launcher: this stub instead of the installed one\n"
     "  --icon FILE.ico  with --launcher windows: the launcher's icon, every image of FILE.ico\n"
     "  --version-info KEY=VALUE  with --launcher windows: a string of the version information,\n"
     "                KEY one of ProductName, ProductVersion, FileVersion, CompanyName,\n"
     "                FileDescription, LegalCopyright, OriginalFilename; repeatable\n"
     "  -C DIR        names are relative to DIR (default: the current folder)\n"
     "  --exclude PATTERN  leave out the paths that match the shell pattern (repeatable); a\n"
     "                pattern without \"/\" matches any one name in the "
     "path\n" QUARNEL_CODEPAGE_HELP QUARNEL_JOBS_HELP
     "  -q, --quiet   no progress bar and no summary\n"
     "  PATH...       files and folders below DIR; folders are packed in name order and\n"
     "                symbolic links are followed\n",
     kOptOutput | kOptMethod | kOptBest | kOptDir | kOptLauncher | kOptStub | kOptCodePage |
         kOptExclude | kOptJobs | kOptQuiet | kOptBranding,
     1, -1},
    {Command::kEmbed, "embed", "make a launcher that carries an archive",
     "embed (--stub EXE | --target windows|linux) --archive ARCHIVE -o OUT\n"
     "               [--icon FILE.ico] [--version-info KEY=VALUE]...",
     "  --stub EXE    launcher stub, a Windows PE or a Linux ELF executable\n"
     "  --target windows|linux  the installed stub for that system (with --stub: check\n"
     "                that EXE is one)\n"
     "  --archive ARCHIVE  archive to carry as the \"MyArchiv\" resource\n"
     "  -o OUT        launcher to write; an archive already in the stub is replaced and a\n"
     "                signature removed (it would not match: sign OUT afterwards)\n"
     "  --icon FILE.ico  Windows: the launcher's icon, every image of FILE.ico\n"
     "  --version-info KEY=VALUE  Windows: a string of the version information, KEY one of\n"
     "                ProductName, ProductVersion, FileVersion, CompanyName,\n"
     "                FileDescription, LegalCopyright, OriginalFilename; repeatable\n",
     kOptStub | kOptTarget | kOptArchive | kOptOutput | kOptBranding, 0, 0},
};

std::string GeneralHelp() {
  std::string text = "usage: quarnel COMMAND [options] ARGS\n\ncommands:\n";
  for (const auto& c : kCommands) {
    std::string name = c.name;
    // Each name is padded to ten columns, so "list" gets six spaces; every name here is eight
    // characters or fewer.
    text += "  " + name + std::string(10 - name.size(), ' ') + c.summary + "\n";
  }
  text +=
      "\n  --help        help on quarnel or on a command\n"
      "  --version     print the version\n"
      "\nRun 'quarnel COMMAND --help' for the options of a command.\n";
  return text;
}

std::string CommandHelp(const CommandRule& c) {
  return std::string("usage: quarnel ") + c.usage + "\n\n" + c.summary + "\n\n" + c.help +
         "  --help        this help\n";
}

// c is null when the command is not yet known; the hint then points to the general help instead of
// a command's.
ParseResult Usage(const std::string& message, const CommandRule* c) {
  ParseResult r;
  r.kind = ParseResult::Kind::kUsageError;
  r.text = "quarnel: " + message + "\n";
  if (c)
    r.text += std::string("usage: quarnel ") + c->usage + "\nTry 'quarnel " + c->name +
              " --help' for more information.\n";
  else
    r.text += "Try 'quarnel --help' for more information.\n";
  return r;
}

ParseResult Message(std::string text) {
  ParseResult r;
  r.kind = ParseResult::Kind::kMessage;
  r.text = std::move(text);
  return r;
}

// A whole decimal or 0x-hexadecimal number with an optional sign; false when it is not one or
// lies outside [lo, hi].
bool ParseNumber(const std::string& s, long long lo, long long hi, long long& value) {
  // The 24-character cap refuses very long input at once. `digits` is the index after an optional
  // sign. Hexadecimal needs at least one character after "0x", so "-0x10" gives -16 and a bare
  // "0x" is read as decimal and refused.
  if (s.empty() || s.size() > 24) return false;
  size_t digits = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  int base = 10;
  if (s.size() > digits + 2 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X'))
    base = 16;
  // strtoll would skip leading white space, so a space right after the sign, or one at the end, is
  // refused here.
  if (digits >= s.size() || s[digits] == ' ' || s[s.size() - 1] == ' ') return false;
  const char* begin = s.c_str();
  char* end = nullptr;
  // errno is cleared so that an out-of-range ERANGE from this call is told apart from an older
  // value.
  errno = 0;
  long long v = std::strtoll(begin, &end, base);
  // end == begin means no digits were read, and a non-NUL *end means trailing text ("12k"); both
  // refuse the whole string.
  if (errno != 0 || end == begin || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

// The numbers are those later compared against: 0 none, 1 rle, 2 lzh.
bool ParseMethod(const std::string& s, uint8_t& method) {
  if (s == "none")
    method = 0;
  else if (s == "rle")
    method = 1;
  else if (s == "lzh")
    method = 2;
  else
    return false;
  return true;
}

// Applies one option with its value; an empty result means success, otherwise the message.
std::string Apply(const OptionRule& o, const std::string& value, const CommandRule& c,
                  Options& opts) {
  long long n = 0;
  switch (o.id) {
    case kOptModule:
      opts.module = true;
      break;
    case kOptUnsafe:
      opts.unsafePaths = true;
      break;
    case kOptKey:
      // A key is a 32-bit value: negative and unsigned spellings both name it.
      if (!ParseNumber(value, std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<uint32_t>::max(), n))
        return "invalid key '" + value + "'";
      // A key is taken as its 32 bits: "-1", "4294967295" and "0xFFFFFFFF" all end as the int32_t
      // -1, because values above INT32_MAX wrap through the uint32_t conversion.
      opts.key = static_cast<int32_t>(static_cast<uint32_t>(n));
      break;
    case kOptDir:
      if (value.empty()) return "empty folder name for -C";
      opts.directory = value;
      break;
    case kOptMethod:
      // The "none" method is accepted for pack only; for expand and compress it gets the same
      // message as an unknown word.
      if (!ParseMethod(value, opts.method) || (opts.method == 0 && c.command != Command::kPack))
        return "unknown method '" + value + "'";
      break;
    case kOptSize:
      // A size of 0 up to INT32_MAX is accepted, so the negative value the later lzh check looks
      // for can only mean that --size was not given.
      if (!ParseNumber(value, 0, std::numeric_limits<int32_t>::max(), n))
        return "invalid size '" + value + "'";
      opts.size = static_cast<int32_t>(n);
      break;
    case kOptOutput:
      if (value.empty()) return "empty file name for -o";
      opts.output = value;
      break;
    case kOptStub:
      opts.stub = value;
      break;
    case kOptArchive:
      opts.archive = value;
      break;
    case kOptBest:
      opts.best = true;
      break;
    case kOptLauncher:
    // --launcher and --target share opts.launcher, and each accepts only "windows" or "linux";
    // ParseCommand later tells them apart by their bits in `seen`.
    case kOptTarget:
      if (value != "windows" && value != "linux")
        return "unknown system '" + value + "' (windows or linux)";
      opts.launcher = value;
      break;
    case kOptCodePage:
      // The range check keeps the cast to int exact, and IsNameCodePage then picks the supported
      // pages among those numbers.
      if (!ParseNumber(value, 0, 65535, n) || !platform::IsNameCodePage(static_cast<int>(n)))
        return "unsupported code page '" + value + "' (1250-1258 or 874)";
      opts.codePage = static_cast<int>(n);
      break;
    case kOptExclude:
      if (value.empty()) return "empty pattern for --exclude";
      opts.excludes.push_back(value);
      break;
    case kOptJobs:
      // kMaxJobs bounds -j from above, and 0 or a negative count is refused here, so opts.jobs is
      // either as Options starts it or within 1..kMaxJobs.
      if (!ParseNumber(value, 1, kMaxJobs, n))
        return "invalid number of threads '" + value + "' (1 to " + std::to_string(kMaxJobs) + ")";
      opts.jobs = static_cast<int>(n);
      break;
    case kOptQuiet:
      opts.quiet = true;
      break;
    case kOptIcon:
      if (value.empty()) return "empty file name for --icon";
      opts.icon = value;
      break;
    case kOptVersionInfo:
      // KEY and VALUE are checked with the other inputs, before anything is written.
      opts.versionInfo.push_back(value);
      break;
  }
  return {};
}

const OptionRule* FindLong(const std::string& name) {
  for (const auto& o : kOptionRules)
    if (name == o.longName) return &o;
  return nullptr;
}

const OptionRule* FindShort(char name) {
  for (const auto& o : kOptionRules)
    if (o.shortName != 0 && name == o.shortName) return &o;
  return nullptr;
}

// args[0] is the command's name, so options and operands are read from args[1] on, mixed in any
// order until "--". `seen` collects one OptionId bit for each option met; it catches repeats and
// feeds the checks that need several options together. The first error returns a usage result at
// once, so later arguments are never looked at.
ParseResult ParseCommand(const CommandRule& c, const std::vector<std::string>& args) {
  Options opts;
  opts.command = c.command;
  std::vector<std::string> operands;
  unsigned seen = 0;
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument shorter than two characters is an operand, so "-" on its own reaches the
    // operands and stands for a standard stream.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    // Help wins over everything after it, but an error in an earlier argument has already been
    // returned.
    if (a == "--help" || a == "-h") return Message(CommandHelp(c));
    const OptionRule* o = nullptr;
    std::string shown, value;
    bool hasValue = false;
    // The long form may carry its value after "=" ("--key=5"), and the short form right after the
    // letter ("-Cdir" is -C with "dir").
    if (a[1] == '-') {
      std::string name = a.substr(2);
      size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        hasValue = true;
      }
      o = FindLong(name);
      shown = "--" + name;
    } else {
      o = FindShort(a[1]);
      shown = a.substr(0, 2);
      if (a.size() > 2) {
        value = a.substr(2);
        hasValue = true;
      }
    }
    // An option the table lacks and one that this command does not accept get the same message.
    if (!o || !(c.options & o->id)) return Usage("unknown option '" + shown + "'", &c);
    if (o->takesValue && !hasValue) {
      if (i + 1 >= args.size()) return Usage("option '" + shown + "' needs a value", &c);
      // The next argument is taken as the value even when it starts with "-", so "--key -5" gives
      // the key -5.
      value = args[++i];
    } else if (!o->takesValue && hasValue) {
      return Usage("option '" + shown + "' takes no value", &c);
    }
    // Only --exclude and --version-info may repeat; any other option seen twice is refused before
    // Apply runs a second time.
    if ((seen & o->id) && !o->repeatable) return Usage("option '" + shown + "' given twice", &c);
    seen |= o->id;
    std::string error = Apply(*o, value, c, opts);
    if (!error.empty()) return Usage(error, &c);
  }

  // The least-cost parse exists for LZH only.
  if (opts.best && opts.method != 2) return Usage("option '--best' needs the lzh method", &c);
  // methodGiven is true when -m is given, and also when --best is given without -m.
  opts.methodGiven = (seen & kOptMethod) || opts.best;

  // No operands at all gives "missing arguments"; some but too few gives "too few arguments";
  // maxOperands -1 lifts the upper bound.
  if (static_cast<int>(operands.size()) < c.minOperands)
    return Usage(operands.empty() ? "missing arguments" : "too few arguments", &c);
  if (c.maxOperands >= 0 && static_cast<int>(operands.size()) > c.maxOperands)
    return Usage("too many arguments", &c);

  switch (c.command) {
    case Command::kList:
    case Command::kTest:
    case Command::kExtract:
      // operands[0] exists because each of these three commands needs at least one operand; list
      // and test allow just one, so their names stay empty.
      opts.archive = operands[0];
      opts.names.assign(operands.begin() + 1, operands.end());
      break;
    case Command::kExpand:
    case Command::kCompress:
      // The size check uses the value that Options starts with, so "expand -m lzh" without --size
      // fails here while rle may leave it out.
      if (!(seen & kOptMethod)) return Usage("option '-m' is required", &c);
      if (c.command == Command::kExpand && opts.method == 2 && opts.size < 0)
        return Usage("option '--size' is required for lzh", &c);
      // A "-" or a missing operand leaves input or output empty, which stands for the standard
      // stream.
      if (operands.size() > 0 && operands[0] != "-") opts.input = operands[0];
      if (operands.size() > 1 && operands[1] != "-") opts.output = operands[1];
      break;
    case Command::kPack:
      if (!(seen & kOptOutput)) return Usage("option '-o' is required", &c);
      if ((seen & kOptStub) && !(seen & kOptLauncher))
        return Usage("option '--stub' needs '--launcher'", &c);
      // The branding options need a Windows launcher, so a pack run with --icon or --version-info
      // must also name "--launcher windows"; the message names --icon when both are present.
      if ((seen & kOptBranding) && opts.launcher != "windows")
        return Usage(std::string("option '") + ((seen & kOptIcon) ? "--icon" : "--version-info") +
                         "' needs '--launcher windows'",
                     &c);
      // For pack, the file given by -o becomes opts.archive and opts.output is cleared, so the
      // operands become the paths to pack.
      opts.archive = opts.output;
      opts.output.clear();
      opts.names = operands;
      break;
    case Command::kEmbed:
      if (!(seen & (kOptStub | kOptTarget)))
        return Usage("option '--stub' or '--target' is required", &c);
      if (!(seen & kOptArchive)) return Usage("option '--archive' is required", &c);
      if (!(seen & kOptOutput)) return Usage("option '-o' is required", &c);
      // Only an explicit linux target refuses branding; with --stub alone opts.launcher is empty
      // and branding passes here, leaving the stub's format to decide later.
      if ((seen & kOptBranding) && opts.launcher == "linux")
        return Usage(std::string("option '") + ((seen & kOptIcon) ? "--icon" : "--version-info") +
                         "' brands a Windows launcher, not a Linux one",
                     &c);
      break;
  }
  ParseResult r;
  r.options = std::move(opts);
  return r;
}

}  // namespace

std::string VersionText() {
  return std::string("quarnel ") + QUARNEL_VERSION + "\n";
}

// args holds the command line after the program's name. Help and --version are recognised only as
// the first argument. A command then goes to ParseCommand with its table row. Any other first
// argument starting with "-" is reported as an unknown option rather than an unknown command.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("missing command", nullptr);
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") return Message(GeneralHelp());
  if (first == "--version") return Message(VersionText());
  for (const auto& c : kCommands)
    if (first == c.name) return ParseCommand(c, args);
  if (first.size() > 1 && first[0] == '-') return Usage("unknown option '" + first + "'", nullptr);
  return Usage("unknown command '" + first + "'", nullptr);
}

}  // namespace tools
