// Output files on POSIX: a temporary file made with mkstemp in the target's folder, fsync and
// rename(2), and the terminating signals blocked while it exists.
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

#include "platform/exceptions.h"
#include "platform/posix/native_path.h"
#include "tools/output_target.h"

namespace tools {
namespace {

static_assert(sizeof(sigset_t) <= sizeof(uint64_t[16]), "TSignalHold keeps a sigset_t");

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw platform::Exception(what + " '" + path + "': " + strerror(error));
}

// The terminating signals the caller has not set to be ignored. An ignored signal is left out:
// blocked, it would become pending instead of being dropped, and read as an interrupt (nohup).
sigset_t TerminatingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action;
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    sigaddset(&set, signal);
  }
  return set;
}

// The permission bits of a new file under the process's umask.
uint32_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<uint32_t>(mask);
}

}  // namespace

void LetOversizedWritesFail() {
  signal(SIGXFSZ, SIG_IGN);
}

OutputPlan PlanOutput(const std::string& path) {
  OutputPlan plan;
  plan.target = platform::posix::NativePath(path);
  // A link is followed: the file it names is replaced and the link stays.
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(plan.target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
      realpath(plan.target.c_str(), resolved) != nullptr)
    plan.target = resolved;
  if (stat(plan.target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Fail("cannot write", path, EISDIR);
    if (!S_ISREG(st.st_mode)) return plan;  // a device or a pipe: written directly
    if (platform::posix::IsReadOnlyMode(st.st_mode)) Fail("cannot replace", path, EACCES);
    plan.mode = st.st_mode & 07777u;
  } else {
    plan.mode = NewFileMode();
  }
  size_t slash = plan.target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : plan.target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? plan.target : plan.target.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  int fd = mkstemp(&pattern[0]);
  if (fd < 0) Fail("cannot create", path, errno);
  close(fd);
  plan.temp = pattern;
  return plan;
}

void SealOutput(platform::TFileStream& file, const OutputPlan& plan) {
  int fd = static_cast<int>(file.Handle());
  if (fchmod(fd, static_cast<mode_t>(plan.mode)) != 0) Fail("cannot write", plan.target, errno);
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) Fail("cannot write", plan.target, errno);
}

void ReplaceOutput(const OutputPlan& plan) {
  if (rename(plan.temp.c_str(), plan.target.c_str()) != 0)
    Fail("cannot replace", plan.target, errno);
}

TSignalHold::TSignalHold() {
  sigset_t set = TerminatingSignals();
  sigset_t old;
  held_ = sigprocmask(SIG_BLOCK, &set, &old) == 0;
  std::memcpy(saved_, &old, sizeof old);
  std::memcpy(set_, &set, sizeof set);
}

TSignalHold::~TSignalHold() {
  if (!held_) return;
  sigset_t old;
  std::memcpy(&old, saved_, sizeof old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int TSignalHold::Pending() const {
  sigset_t pending, set;
  if (!held_ || sigpending(&pending) != 0) return 0;
  std::memcpy(&set, set_, sizeof set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    if (sigismember(&set, signal) == 1 && sigismember(&pending, signal) == 1) return signal;
  return 0;
}

void TSignalHold::Discard() {
  if (!held_) return;
  sigset_t set;
  std::memcpy(&set, set_, sizeof set);
  const struct timespec now = {0, 0};
  while (Pending())
    if (sigtimedwait(&set, nullptr, &now) < 0 && errno != EINTR) break;
}

void EndBySignal(int signal) {
  if (signal == 0) return;
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
}

}  // namespace tools
