// The quarnel command line on its own: what each accepted line runs with, which lines print a
// message, and which are usage errors with their text.
#include "tools/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tools {
namespace {

using Kind = ParseResult::Kind;

// Splits on runs of whitespace with stream extraction. A test line therefore cannot hold an
// argument with a space in it, or an empty argument. An empty line gives no arguments, which the
// usage tests expect to be reported as a missing command.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  return args;
}

// Each row lists the expected value of every checked Options field. The -m rows give the method
// numbers: none is 0, rle is 1 and lzh is 2. Commands that take no method also get 2. A key left
// out is 0, and a size left out is -1.
TEST(OptionsRun, CommandsWithTheirOptions) {
  struct Case {
    const char* line;
    Command command;
    std::string archive, directory, input, output, stub;
    std::vector<std::string> names;
    bool module, unsafe;
    int32_t key, size;
    uint8_t method;
  };
  // Worked keys: 4294967295 is 0xFFFFFFFF and lands in the int32_t as -1, 0x80000000 lands as
  // INT32_MIN, and 010 is read as decimal 10, not octal 8. Extract names are kept as typed,
  // backslash included. A lone - as expand's input leaves input empty. pack's -o and embed's
  // --archive both fill archive.
  const Case cases[] = {
      {"list a.zolt", Command::kList, "a.zolt", "", "", "", "", {}, false, false, 0, -1, 2},
      {"list --module pre-setup",
       Command::kList,
       "pre-setup",
       "",
       "",
       "",
       "",
       {},
       true,
       false,
       0,
       -1,
       2},
      {"test --key 7 a.zolt", Command::kTest, "a.zolt", "", "", "", "", {}, false, false, 7, -1, 2},
      // A key is any 32-bit value: negative, unsigned and hexadecimal spellings.
      {"test --key=-1 a", Command::kTest, "a", "", "", "", "", {}, false, false, -1, -1, 2},
      {"test --key 4294967295 a", Command::kTest, "a", "", "", "", "", {}, false, false, -1, -1, 2},
      {"test --key 0x80000000 a",
       Command::kTest,
       "a",
       "",
       "",
       "",
       "",
       {},
       false,
       false,
       INT32_MIN,
       -1,
       2},
      {"test --key 010 a", Command::kTest, "a", "", "", "", "", {}, false, false, 10, -1, 2},
      {"extract a.zolt", Command::kExtract, "a.zolt", "", "", "", "", {}, false, false, 0, -1, 2},
      // Options may follow the operands; -C takes its value attached or apart.
      {"extract a.zolt README.TXT sub\\b.bin -C out --unsafe-paths",
       Command::kExtract,
       "a.zolt",
       "out",
       "",
       "",
       "",
       {"README.TXT", "sub\\b.bin"},
       false,
       true,
       0,
       -1,
       2},
      {"extract -Cout a", Command::kExtract, "a", "out", "", "", "", {}, false, false, 0, -1, 2},
      // After "--" a name that looks like an option is a name.
      {"extract a -- -C", Command::kExtract, "a", "", "", "", "", {"-C"}, false, false, 0, -1, 2},
      {"expand -m rle", Command::kExpand, "", "", "", "", "", {}, false, false, 0, -1, 1},
      {"expand -m lzh --size 486 in out",
       Command::kExpand,
       "",
       "",
       "in",
       "out",
       "",
       {},
       false,
       false,
       0,
       486,
       2},
      {"expand -m lzh --size 0 - out",
       Command::kExpand,
       "",
       "",
       "",
       "out",
       "",
       {},
       false,
       false,
       0,
       0,
       2},
      {"compress --method=lzh in",
       Command::kCompress,
       "",
       "",
       "in",
       "",
       "",
       {},
       false,
       false,
       0,
       -1,
       2},
      {"pack -o a.zolt -C demo .",
       Command::kPack,
       "a.zolt",
       "demo",
       "",
       "",
       "",
       {"."},
       false,
       false,
       0,
       -1,
       2},
      {"pack -m none -o a.zolt x y",
       Command::kPack,
       "a.zolt",
       "",
       "",
       "",
       "",
       {"x", "y"},
       false,
       false,
       0,
       -1,
       0},
      {"pack -m rle -o a.zolt x",
       Command::kPack,
       "a.zolt",
       "",
       "",
       "",
       "",
       {"x"},
       false,
       false,
       0,
       -1,
       1},
      {"embed --stub s --archive a.zolt -o out",
       Command::kEmbed,
       "a.zolt",
       "",
       "",
       "out",
       "s",
       {},
       false,
       false,
       0,
       -1,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = ParseCommandLine(Split(c.line));
    // ASSERT_EQ returns from the whole test, so a row parsed as anything but kRun stops every
    // later row; the streamed text shows that row's message.
    ASSERT_EQ(r.kind, Kind::kRun) << r.text;
    const Options& o = r.options;
    EXPECT_EQ(o.command, c.command);
    EXPECT_EQ(o.archive, c.archive);
    EXPECT_EQ(o.directory, c.directory);
    EXPECT_EQ(o.input, c.input);
    EXPECT_EQ(o.output, c.output);
    EXPECT_EQ(o.stub, c.stub);
    EXPECT_EQ(o.names, c.names);
    EXPECT_EQ(o.module, c.module);
    EXPECT_EQ(o.unsafePaths, c.unsafe);
    EXPECT_EQ(o.key, c.key);
    EXPECT_EQ(o.size, c.size);
    EXPECT_EQ(o.method, c.method);
  }
}

// --best chooses the least-cost LZH parse for pack (whose default method is LZH) and compress.
// --exclude may be given again and again; --codepage takes the Windows single-byte code pages.
TEST(OptionsRun, ExcludeCodePageQuiet) {
  // Both --exclude spellings append in the order given. pack accepts -q here, while list refuses
  // it.
  ParseResult r = ParseCommandLine(
      {"pack", "-o", "a", "--exclude", "*.o", "--exclude=.git", "--codepage", "1250", "-q", "x"});
  ASSERT_EQ(r.kind, ParseResult::Kind::kRun) << r.text;
  EXPECT_EQ(r.options.excludes, (std::vector<std::string>{"*.o", ".git"}));
  EXPECT_EQ(r.options.codePage, 1250);
  EXPECT_TRUE(r.options.quiet);
  // For extract, a lone - is kept verbatim as the archive operand.
  r = ParseCommandLine({"extract", "--codepage=874", "-"});
  ASSERT_EQ(r.kind, ParseResult::Kind::kRun) << r.text;
  EXPECT_EQ(r.options.codePage, 874);
  EXPECT_EQ(r.options.archive, "-");
  // Without --codepage the code page is 1252; kind is not checked here, and list a is a valid
  // line.
  EXPECT_EQ(ParseCommandLine({"list", "a"}).options.codePage, 1252);
}

TEST(OptionsRun, BestParse) {
  // --best is accepted before or after -m lzh, and for pack with no -m at all. In each case it
  // marks the method as given and leaves it at lzh (2).
  for (const char* line : {"pack --best -o a.zolt x", "pack -m lzh -o a.zolt --best x",
                           "compress --best -m lzh in out"}) {
    SCOPED_TRACE(line);
    ParseResult r = ParseCommandLine(Split(line));
    ASSERT_EQ(r.kind, Kind::kRun);
    EXPECT_TRUE(r.options.best);
    EXPECT_EQ(r.options.method, 2);
    EXPECT_TRUE(r.options.methodGiven);
  }
  EXPECT_FALSE(ParseCommandLine(Split("pack -o a.zolt x")).options.best);
}

// pack without -m or --best chooses LZH or RLE per entry; with either, one method for all.
TEST(OptionsRun, MethodGiven) {
  // methodGiven depends only on whether -m or --method appears, so naming lzh, the default, still
  // counts.
  const struct {
    const char* line;
    bool given;
  } cases[] = {
      {"pack -o a.zolt x", false},
      {"pack -m lzh -o a.zolt x", true},
      {"pack -m none -o a.zolt x", true},
      {"pack --method=rle -o a.zolt x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = ParseCommandLine(Split(c.line));
    ASSERT_EQ(r.kind, Kind::kRun) << r.text;
    EXPECT_EQ(r.options.methodGiven, c.given);
  }
}

// A launcher in one step (pack --launcher) and embed with the installed stub (--target); --stub
// overrides the installed stub.
TEST(OptionsRun, LauncherTargets) {
  struct Case {
    const char* line;
    const char* launcher;
    const char* stub;
  };
  // embed's --target fills the same launcher field as pack's --launcher, and the error rows show
  // that each option is accepted only by its own command.
  const Case cases[] = {
      {"pack --launcher windows -o a.exe x", "windows", ""},
      {"pack --launcher=linux --stub my-stub -o a x", "linux", "my-stub"},
      {"pack -o a.zolt x", "", ""},
      {"embed --target linux --archive a -o o", "linux", ""},
      {"embed --target windows --stub s.exe --archive a -o o", "windows", "s.exe"},
      {"embed --stub s --archive a -o o", "", "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = ParseCommandLine(Split(c.line));
    ASSERT_EQ(r.kind, Kind::kRun) << r.text;
    // launcher holds the system name as typed, and is empty when no launcher is asked for.
    EXPECT_EQ(r.options.launcher, c.launcher);
    EXPECT_EQ(r.options.stub, c.stub);
  }
}

// The branding of a Windows launcher: --icon once, --version-info as often as needed, in order;
// their KEY=VALUE and the icon are checked when the command runs.
TEST(OptionsRun, LauncherBranding) {
  struct Case {
    const char* line;
    const char* icon;
    std::vector<std::string> versionInfo;
  };
  // The entry Bogus has no '=' but still parses into the list, kept in order with the entries from
  // the other spelling.
  const Case cases[] = {
      {"embed --target windows --archive a -o o --icon logo.ico", "logo.ico", {}},
      {"embed --stub s.exe --archive a -o o --version-info ProductName=Acme "
       "--version-info=FileVersion=1.2 --version-info Bogus",
       "",
       {"ProductName=Acme", "FileVersion=1.2", "Bogus"}},
      {"pack --launcher windows --icon=a.ico --version-info CompanyName=Acme -o a.exe x",
       "a.ico",
       {"CompanyName=Acme"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = ParseCommandLine(Split(c.line));
    ASSERT_EQ(r.kind, Kind::kRun) << r.text;
    EXPECT_EQ(r.options.icon, c.icon);
    EXPECT_EQ(r.options.versionInfo, c.versionInfo);
  }
}

TEST(OptionsMessage, HelpAndVersion) {
  ParseResult version = ParseCommandLine({"--version"});
  EXPECT_EQ(version.kind, Kind::kMessage);
  EXPECT_EQ(version.text, VersionText());
  // rfind at position 0 tests for a prefix, so the version text must start with 'quarnel '.
  EXPECT_EQ(version.text.rfind("quarnel ", 0), 0u);

  ParseResult general = ParseCommandLine({"--help"});
  EXPECT_EQ(general.kind, Kind::kMessage);
  // Each command must appear indented by two spaces and followed by a space, so the name found
  // inside some other word does not count.
  for (const char* command : {"list", "test", "extract", "expand", "compress", "pack", "embed"})
    EXPECT_NE(general.text.find(std::string("  ") + command + " "), std::string::npos) << command;

  // Every command has its own help, also when other arguments are wrong or missing.
  const char* lines[] = {"list --help",     "test -h",     "extract --help", "expand --help",
                         "compress --help", "pack --help", "embed --help",   "embed -o x --help"};
  for (const char* line : lines) {
    ParseResult r = ParseCommandLine(Split(line));
    EXPECT_EQ(r.kind, Kind::kMessage) << line;
    // The command is the first word, and its help text must begin with its own usage line.
    std::string command = Split(line)[0];
    EXPECT_EQ(r.text.rfind("usage: quarnel " + command + " ", 0), 0u) << r.text;
  }
}

TEST(OptionsUsageError, MessagesAndHint) {
  struct Case {
    const char* line;
    const char* message;  // first line of the text
  };
  // The rows separate close cases. none is a method for pack but not for expand. --size is an
  // int32_t, so 2147483648 fails just as -1 does, while --key fails only past 32 bits, at
  // 4294967296. --best is unknown to expand, but pack and compress refuse it only with a method
  // other than lzh. --icon with a Linux launcher fails with different text under embed than under
  // pack.
  const Case cases[] = {
      {"", "quarnel: missing command"},
      {"frobnicate", "quarnel: unknown command 'frobnicate'"},
      {"--verbose", "quarnel: unknown option '--verbose'"},
      {"list", "quarnel: missing arguments"},
      {"list a b", "quarnel: too many arguments"},
      {"list --key 1 a", "quarnel: unknown option '--key'"},
      {"list --module=yes a", "quarnel: option '--module' takes no value"},
      {"test a --key", "quarnel: option '--key' needs a value"},
      {"test --key 12x a", "quarnel: invalid key '12x'"},
      {"test --key 4294967296 a", "quarnel: invalid key '4294967296'"},
      {"test --key 1 --key 2 a", "quarnel: option '--key' given twice"},
      {"list --codepage 437 a", "quarnel: unsupported code page '437' (1250-1258 or 874)"},
      {"pack -o a --codepage 1252x b", "quarnel: unsupported code page '1252x' (1250-1258 or 874)"},
      {"pack -o a --exclude= b", "quarnel: empty pattern for --exclude"},
      {"list -q a", "quarnel: unknown option '-q'"},
      {"extract -X a", "quarnel: unknown option '-X'"},
      {"expand in", "quarnel: option '-m' is required"},
      {"expand -m lzh in", "quarnel: option '--size' is required for lzh"},
      {"expand -m none --size 1", "quarnel: unknown method 'none'"},
      {"expand -m lzh --size -1", "quarnel: invalid size '-1'"},
      {"expand -m lzh --size 2147483648", "quarnel: invalid size '2147483648'"},
      {"compress -m zip", "quarnel: unknown method 'zip'"},
      {"compress -m rle a b c", "quarnel: too many arguments"},
      {"pack x", "quarnel: option '-o' is required"},
      {"pack --best -m rle -o a.zolt x", "quarnel: option '--best' needs the lzh method"},
      {"compress -m rle --best", "quarnel: option '--best' needs the lzh method"},
      {"expand -m lzh --size 1 --best", "quarnel: unknown option '--best'"},
      {"pack -o a.zolt", "quarnel: missing arguments"},
      {"embed --stub s --archive a", "quarnel: option '-o' is required"},
      {"embed --archive a -o o", "quarnel: option '--stub' or '--target' is required"},
      {"embed --target macos --archive a -o o",
       "quarnel: unknown system 'macos' (windows or linux)"},
      {"pack --launcher dos -o a x", "quarnel: unknown system 'dos' (windows or linux)"},
      {"pack --stub s -o a x", "quarnel: option '--stub' needs '--launcher'"},
      {"pack --target linux -o a x", "quarnel: unknown option '--target'"},
      {"embed --launcher linux --archive a -o o", "quarnel: unknown option '--launcher'"},
      {"embed --stub s --archive a -o o extra", "quarnel: too many arguments"},
      {"pack --icon a.ico -o a x", "quarnel: option '--icon' needs '--launcher windows'"},
      {"pack --launcher linux --version-info ProductName=x -o a x",
       "quarnel: option '--version-info' needs '--launcher windows'"},
      {"embed --target linux --icon a.ico --archive a -o o",
       "quarnel: option '--icon' brands a Windows launcher, not a Linux one"},
      {"embed --stub s --icon a.ico --icon b.ico --archive a -o o",
       "quarnel: option '--icon' given twice"},
      {"embed --stub s --icon= --archive a -o o", "quarnel: empty file name for --icon"},
      {"list --icon a.ico a", "quarnel: unknown option '--icon'"},
  };
  // Only the first line of each text is compared, plus its final newline; the usage and hint lines
  // that follow are checked in full only by the two texts below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = ParseCommandLine(Split(c.line));
    ASSERT_EQ(r.kind, Kind::kUsageError);
    // When the text has no newline, find gives npos and substr takes the whole text; the next
    // check then fails on the missing final newline.
    EXPECT_EQ(r.text.substr(0, r.text.find('\n')), c.message);
    EXPECT_EQ(r.text.back(), '\n');
  }
  // The hint names the command's help when the command is known.
  EXPECT_EQ(ParseCommandLine({"list"}).text,
            "quarnel: missing arguments\n"
            "usage: quarnel list [--module] [--codepage N] ARCHIVE\n"
            "Try 'quarnel list --help' for more information.\n");
  // An unknown command gets no usage line, and its hint points at the general help instead of a
  // command's help.
  EXPECT_EQ(ParseCommandLine({"frobnicate"}).text,
            "quarnel: unknown command 'frobnicate'\n"
            "Try 'quarnel --help' for more information.\n");
}

}  // namespace
}  // namespace tools
