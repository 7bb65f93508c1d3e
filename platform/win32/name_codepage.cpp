// Archive names on Windows: the system's own ANSI names, passed unchanged.
#include "platform/name_codepage.h"

namespace platform {

struct TNameCodePage::Converters {};

bool NamesNeedConversion() {
  return false;
}

TNameCodePage::TNameCodePage(int codePage) : codePage_(codePage) {}

TNameCodePage::~TNameCodePage() = default;

bool TNameCodePage::ToArchive(const std::string& systemName, std::string& archiveName) const {
  archiveName = systemName;
  return true;
}

bool TNameCodePage::ToSystem(const std::string& archiveName, std::string& systemName) const {
  systemName = archiveName;
  return true;
}

}  // namespace platform
