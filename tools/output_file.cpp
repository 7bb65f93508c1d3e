// Output files written beside their target and renamed into place.
#include "tools/output_file.h"

#include <cstdio>

namespace tools {

TOutputFile::TOutputFile(const std::string& path)
    : hold_(std::in_place), path_(path), plan_(PlanOutput(path)) {
  if (plan_.temp.empty()) hold_.reset();  // a signal that came meanwhile acts now
  const std::string& written = plan_.temp.empty() ? plan_.target : plan_.temp;
  try {
    stream_ = std::make_unique<platform::TFileStream>(written, platform::TFileStream::fmCreate);
  } catch (...) {
    if (!plan_.temp.empty()) std::remove(plan_.temp.c_str());
    throw;
  }
}

TOutputFile::~TOutputFile() {
  if (done_) return;
  stream_.reset();  // closed first: an open file cannot be deleted on Windows
  // A device written directly is never removed; a temporary file always is.
  if (!plan_.temp.empty()) std::remove(plan_.temp.c_str());
}

void TOutputFile::SetPermissions(std::filesystem::perms perms) {
  plan_.mode = static_cast<uint32_t>(perms) & 07777u;
}

void TOutputFile::CheckInterrupt() const {
  if (const int signal = hold_ ? hold_->Pending() : 0) throw EInterrupted(signal);
}

void TOutputFile::Commit() {
  CheckInterrupt();
  if (!plan_.temp.empty()) SealOutput(*stream_, plan_);
  stream_.reset();  // closed before the rename: Windows cannot move an open file
  if (!plan_.temp.empty()) ReplaceOutput(plan_);
  done_ = true;
}

}  // namespace tools
