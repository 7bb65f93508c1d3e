// Output files on Windows: a temporary file made with CREATE_NEW beside the target, flushed and
// moved over it with MoveFileExA. Console interrupts are not held off here.
#include <windows.h>

#include <string>

#include "platform/exceptions.h"
#include "tools/output_target.h"

namespace tools {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, DWORD error) {
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) --n;
  throw platform::Exception(what + " '" + path + "': " + std::string(text, n));
}

// True for the names of devices (NUL, CON), which are written directly.
bool IsDevice(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return name == "NUL" || name == "CON";
}

}  // namespace

OutputPlan PlanOutput(const std::string& path) {
  OutputPlan plan;
  plan.target = path;
  if (IsDevice(path)) return plan;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail("cannot write", path, ERROR_DIRECTORY);
    if (attributes & FILE_ATTRIBUTE_READONLY) Fail("cannot replace", path, ERROR_ACCESS_DENIED);
  }
  for (unsigned i = 0;; ++i) {
    std::string temp =
        path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i) + ".tmp";
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      plan.temp = temp;
      return plan;
    }
    DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || i >= 1000)
      Fail("cannot create", path, error);
  }
}

void SealOutput(platform::TFileStream& file, const OutputPlan& plan) {
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(file.Handle())))
    Fail("cannot write", plan.target, GetLastError());
}

void ReplaceOutput(const OutputPlan& plan) {
  if (!MoveFileExA(plan.temp.c_str(), plan.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail("cannot replace", plan.target, GetLastError());
}

TSignalHold::TSignalHold() {}
TSignalHold::~TSignalHold() {}
bool TSignalHold::Pending() const {
  return false;
}

}  // namespace tools
