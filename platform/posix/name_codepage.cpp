// Archive names on POSIX: UTF-8 names and the archive's Windows code page, converted by iconv.
#include "platform/name_codepage.h"

#include <errno.h>
#include <iconv.h>

#include <string>

namespace platform {

struct TNameCodePage::Converters {
  iconv_t toArchive = reinterpret_cast<iconv_t>(-1);  // UTF-8 to the code page
  iconv_t toSystem = reinterpret_cast<iconv_t>(-1);   // the code page to UTF-8
  ~Converters() {
    if (toArchive != reinterpret_cast<iconv_t>(-1)) iconv_close(toArchive);
    if (toSystem != reinterpret_cast<iconv_t>(-1)) iconv_close(toSystem);
  }
};

namespace {

// Converts all of in; false when iconv meets a character it cannot convert or a malformed one.
bool Convert(iconv_t cd, const std::string& in, std::string& out) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  out.clear();
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    // iconv also counts characters it replaced without error ("irreversible"): none is
    // accepted, so that a name never changes silently.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) return false;
    if (done != static_cast<size_t>(-1) && done > 0) return false;
  }
  // Code pages with combining marks (1255, 1258) hold a letter back until they see whether a mark
  // follows: the end of the name gives it out. Without it the name lost its last letter.
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
  out.append(buffer, sizeof buffer - outLeft);
  return true;
}

}  // namespace

bool NamesNeedConversion() {
  return true;
}

TNameCodePage::TNameCodePage(int codePage)
    : codePage_(codePage), converters_(std::make_unique<Converters>()) {
  const std::string name = "CP" + std::to_string(codePage);
  converters_->toArchive = iconv_open(name.c_str(), "UTF-8");
  converters_->toSystem = iconv_open("UTF-8", name.c_str());
}

TNameCodePage::~TNameCodePage() = default;

bool TNameCodePage::ToArchive(const std::string& systemName, std::string& archiveName) const {
  return Convert(converters_->toArchive, systemName, archiveName);
}

bool TNameCodePage::ToSystem(const std::string& archiveName, std::string& systemName) const {
  return Convert(converters_->toSystem, archiveName, systemName);
}

}  // namespace platform
