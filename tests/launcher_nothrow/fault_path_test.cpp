// The Windows launcher's fault paths in its own build, without exceptions: the window logic and
// PrepareInstall compiled as the stub compiles them, driven through a recording UI. A big buffer
// that cannot be allocated, a damaged entry and a missing resource each end in the launcher's
// report and leave the window in its busy (Failed) state; a good archive runs to the end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/fake_ui.h"
#include "launcher/prepare_install.h"

#if defined(__cpp_exceptions)
#error "this test shows the launcher's fault paths in a build without exceptions"
#endif

namespace {

// Armed, the non-throwing allocation of a big buffer (a codec block or table) fails.
bool failBigAllocations = false;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failBigAllocations && size >= 8192) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}

namespace {

using Steps = std::vector<std::string>;

// An archive with one RLE entry "a.txt" of the three bytes "abc" (RLE leaves them as they are).
std::vector<uint8_t> Archive(uint32_t checksum) {
  std::vector<uint8_t> a = {'Z', 'O', 'L', 'T', 0x1A, 'R', 'L', 'E',  // signature, method id
                            3,   0,   0,   0,                         // TotalSize 3
                            1,                                        // caFileSet
                            0,   0,   0,   0,   0,    0,   0,   0};   // reserved
  const uint8_t entry[] = {5,
                           0,  // NameLength
                           0x91,
                           0x80,
                           0xC4,
                           0x22,  // 4 June 1997 16:04:34
                           0x20,
                           0,  // archive bit
                           3,
                           0,
                           0,
                           0,  // ExpandedSize
                           3,
                           0,
                           0,
                           0,  // StoredSize
                           1,  // mtRLE
                           static_cast<uint8_t>(checksum),
                           static_cast<uint8_t>(checksum >> 8),
                           0,
                           0,  // Checksum
                           0,
                           0,
                           0,
                           0};  // not locked
  a.insert(a.end(), entry, entry + sizeof entry);
  for (char c : std::string("a.txtabc")) a.push_back(static_cast<uint8_t>(c));
  return a;
}

// The archive from memory; without bytes, the system's own lookup (which finds nothing here).
class TTestHost : public launcher::TPrepareHost {
 public:
  explicit TTestHost(std::vector<uint8_t> archive) : archive_(std::move(archive)) {}
  platform::Result<std::unique_ptr<platform::ByteStream>> OpenArchive(
      expander::TQuarnel& quarnel, const std::string& ResName,
      const std::string& LibName) override {
    if (archive_.empty()) return quarnel.TryOpenArchiveResource(ResName, LibName);
    return std::unique_ptr<platform::ByteStream>(new platform::TResourceStream(archive_));
  }
  void StartProgram(const std::string&, int) override {}

 private:
  std::vector<uint8_t> archive_;
};

struct TCase {
  const char* name;
  std::vector<uint8_t> archive;
  bool failAllocation;
  Steps ending;  // the steps after the preparation
};

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "quarnel-fault-path-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);

  const Steps busy = {"SetScreenCursor -11",     "SetEnabled Btn_ok false",
                      "SetEnabled btn_no false", "SetText lbl Please wait...",
                      "ProcessMessages",         "ModuleFileName"};
  const TCase cases[] = {
      {"failed allocation", Archive(294), true, {"ReportError Speicher reicht nicht aus."}},
      {"bad checksum",
       Archive(295),
       false,
       {"ReportError Bad checksum during expansion -- data may be invalid."}},
      {"missing resource", {}, false, {"ReportError Ressource MyArchiv nicht gefunden."}},
      {"good archive",
       Archive(294),
       false,
       {"SetScreenCursor 0", "MessageBox Press 'Enter' to start installation. | Setup | 0",
        "StartProgram setup.exe | 1", "Close"}},
  };
  int failures = 0;
  for (const TCase& c : cases) {
    launchertest::TFakeUi ui;
    ui.moduleFileName = folder + "pre-setup.exe";
    TTestHost host(c.archive);
    launcher::TForm1 form(
        ui, [&](std::string Folder, std::string ProgramName, std::string TextFileName) {
          failBigAllocations = c.failAllocation;
          platform::Fault fault = launcher::PrepareInstall(Folder, ProgramName, TextFileName, host);
          failBigAllocations = false;
          return fault;
        });
    form.Dispatch(launcher::TControlId::Btn_ok);
    Steps expected = busy;
    expected.insert(expected.end(), c.ending.begin(), c.ending.end());
    if (ui.steps != expected) {
      ++failures;
      std::printf("FAILED %s:\n", c.name);
      for (const std::string& s : ui.steps) std::printf("  %s\n", s.c_str());
    } else {
      std::printf("ok %s\n", c.name);
    }
    DeleteFileA((folder + "a.txt").c_str());
  }
  RemoveDirectoryA(folder.c_str());
  return failures == 0 ? 0 : 1;
}
