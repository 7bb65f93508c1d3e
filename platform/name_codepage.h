// Entry names between the archive and this system. Archives hold names as 8-bit strings in a
// Windows single-byte code page (Windows-1252 unless told otherwise). On Windows those are the
// system's own ANSI names and pass unchanged; on POSIX, whose names are UTF-8, they are converted
// with the C library's iconv in both directions.
#pragma once

#include <memory>
#include <string>

namespace platform {

// The code page of archive names when none is chosen.
constexpr int kDefaultNameCodePage = 1252;

// True for the Windows single-byte code pages an archive's names may be in: 874 and 1250-1258.
inline bool IsNameCodePage(int codePage) {
  return codePage == 874 || (codePage >= 1250 && codePage <= 1258);
}

// True when archive names and this system's names differ in their bytes (POSIX).
bool NamesNeedConversion();

class TNameCodePage {
 public:
  // codePage must satisfy IsNameCodePage.
  explicit TNameCodePage(int codePage = kDefaultNameCodePage);
  ~TNameCodePage();
  TNameCodePage(const TNameCodePage&) = delete;
  TNameCodePage& operator=(const TNameCodePage&) = delete;

  int CodePage() const noexcept { return codePage_; }
  // A name of this system as the archive stores it; false when the code page cannot represent
  // one of its characters (or it is not valid in the system's encoding).
  bool ToArchive(const std::string& systemName, std::string& archiveName) const;
  // An archive name as this system writes it; false for a byte the code page leaves undefined.
  bool ToSystem(const std::string& archiveName, std::string& systemName) const;

 private:
  struct Converters;  // the backend's conversion state
  int codePage_;
  std::unique_ptr<Converters> converters_;
};

}  // namespace platform
