// Where quarnel looks for its launcher stubs: relative to its own executable, or only in
// QUARNEL_STUB_DIR when that is set.
#include "tools/launcher_stub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tools {
namespace {

#ifndef _WIN32
// Built only on hosts other than Windows, since the expected places use forward slashes. Without a
// stub directory the candidates come from the executable's path: for /usr/bin/quarnel the
// directory is /usr/bin and its parent is /usr, giving /usr/lib/quarnel, /usr/bin and
// /usr/launcher, in that order. A Windows target adds .exe to the stub name. A stub directory
// replaces all three, and with neither value the list is empty.
TEST(LauncherStub, CandidatesRelativeToTheExecutable) {
  struct Case {
    LauncherTarget target;
    const char* exe;
    const char* stubDir;
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {LauncherTarget::kLinux,
       "/usr/bin/quarnel",
       "",
       {"/usr/lib/quarnel/pre-setup-stub", "/usr/bin/pre-setup-stub",
        "/usr/launcher/pre-setup-stub"}},
      {LauncherTarget::kWindows,
       "/opt/q/bin/quarnel",
       "",
       {"/opt/q/lib/quarnel/pre-setup-stub.exe", "/opt/q/bin/pre-setup-stub.exe",
        "/opt/q/launcher/pre-setup-stub.exe"}},
      {LauncherTarget::kLinux, "/usr/bin/quarnel", "/srv/stubs", {"/srv/stubs/pre-setup-stub"}},
      {LauncherTarget::kWindows, "", "stubs", {"stubs/pre-setup-stub.exe"}},
      {LauncherTarget::kLinux, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exe) + " | " + c.stubDir);
    // Whole vectors are compared, so the order of the candidates matters as much as which ones
    // appear.
    EXPECT_EQ(StubCandidates(c.target, c.exe, c.stubDir), c.places);
  }
}
#endif

// Target names must match exactly, so a capitalised or empty name is refused. CheckStubFormat
// throws platform::Exception when an ELF image is offered for a Windows target and when the bytes
// are no ELF image.
TEST(LauncherStub, TargetNamesAndFormats) {
  LauncherTarget target = LauncherTarget::kLinux;
  EXPECT_TRUE(ParseLauncherTarget("windows", target));
  EXPECT_EQ(target, LauncherTarget::kWindows);
  EXPECT_TRUE(ParseLauncherTarget("linux", target));
  EXPECT_EQ(target, LauncherTarget::kLinux);
  EXPECT_FALSE(ParseLauncherTarget("Windows", target));
  EXPECT_FALSE(ParseLauncherTarget("", target));

  const std::vector<uint8_t> elf = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
  EXPECT_NO_THROW(CheckStubFormat(elf, LauncherTarget::kLinux, "s"));
  EXPECT_THROW(CheckStubFormat(elf, LauncherTarget::kWindows, "s"), platform::Exception);
  EXPECT_THROW(CheckStubFormat({'Z', 'O', 'L', 'T'}, LauncherTarget::kLinux, "s"),
               platform::Exception);
}

}  // namespace
}  // namespace tools
