// Output files on Windows: a temporary file made with CREATE_NEW beside the target, flushed and
// moved over it with MoveFileExA. Console interrupts (Ctrl-C, Ctrl-Break, closing the console) are
// held off by a handler that sets an event named after the process: the system keeps the state,
// which the handler thread reaches by that name.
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

void LetOversizedWritesFail() {}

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

namespace {

std::string InterruptEventName() {
  return "Local\\quarnel-interrupt-" + std::to_string(GetCurrentProcessId());
}

BOOL WINAPI HoldConsoleInterrupt(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, InterruptEventName().c_str());
  if (event == nullptr) return FALSE;  // no hold: the next handler, the default ends the program
  SetEvent(event);
  CloseHandle(event);
  return TRUE;
}

HANDLE EventOf(const uint64_t* set) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(set[0]));
}

}  // namespace

TSignalHold::TSignalHold() {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, InterruptEventName().c_str());
  if (event == nullptr) return;
  // A hold inside another one shares its event and leaves the ending to the outer one.
  saved_[0] = GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
  if (!SetConsoleCtrlHandler(HoldConsoleInterrupt, TRUE)) {
    CloseHandle(event);
    return;
  }
  set_[0] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event));
  held_ = true;
}

TSignalHold::~TSignalHold() {
  if (!held_) return;
  SetConsoleCtrlHandler(HoldConsoleInterrupt, FALSE);
  const bool came = Pending();
  CloseHandle(EventOf(set_));
  if (came && saved_[0] == 0) ExitProcess(STATUS_CONTROL_C_EXIT);  // the usual effect of Ctrl-C
}

int TSignalHold::Pending() const {
  return held_ && WaitForSingleObject(EventOf(set_), 0) == WAIT_OBJECT_0 ? 1 : 0;
}

void TSignalHold::Discard() {
  if (held_) ResetEvent(EventOf(set_));
}

void EndBySignal(int signal) {
  if (signal != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace tools
