// Message texts of the platform's faults. Each text is stored here once, in UTF-8, and turned
// into the system code page when a message is made.
#include "platform/fault.h"

#include <string>

#include "platform/exceptions.h"

namespace platform {
namespace {

constexpr const char kReadErrorText[] = "Stream-Read-Fehler ";
constexpr const char kWriteErrorText[] = "Stream-Write-Fehler ";
constexpr const char kCreateErrorText[] = "Datei %s kann nicht erstellt werden";
constexpr const char kOpenErrorText[] = "Datei %s kann nicht geöffnet werden";
constexpr const char kResNotFoundText[] = "Ressource %s nicht gefunden";
constexpr const char kOutOfMemoryText[] = "Speicher reicht nicht aus";
constexpr const char kOtherInOutErrorText[] = "I/O-Fehler %d";

struct InOutText {
  int code;
  const char* text;
};
constexpr InOutText kInOutTexts[] = {
    {2, "Datei nicht gefunden"},           {3, "Ungültiger Dateiname"},
    {4, "Zu viele Dateien geöffnet"},      {5, "Dateizugriff verweigert"},
    {100, "Lesen nach Dateiende (EOF)"},   {101, "Kapazität der Diskette/Festplatte erschöpft"},
    {106, "Ungültige numerische Eingabe"},
};

// The template in the system code page with its one placeholder replaced by an argument that is
// already in the system code page.
std::string Format(const char* utf8Template, const char* placeholder, const std::string& arg) {
  std::string text = ToSystemCodePage(utf8Template);
  std::string::size_type at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

std::string InOutTextFor(int errorCode) {
  for (const InOutText& entry : kInOutTexts)
    if (entry.code == errorCode) return ToSystemCodePage(entry.text);
  return Format(kOtherInOutErrorText, "%d", std::to_string(errorCode));
}

}  // namespace

std::string PlatformMessageOf(const Fault& fault) {
  switch (fault.Kind()) {
    case FaultKind::kReadError:
      return ToSystemCodePage(kReadErrorText);
    case FaultKind::kWriteError:
      return ToSystemCodePage(kWriteErrorText);
    case FaultKind::kCreateError:
      return Format(kCreateErrorText, "%s", fault.Arg());
    case FaultKind::kOpenError:
      return Format(kOpenErrorText, "%s", fault.Arg());
    case FaultKind::kInOutError:
      return InOutTextFor(fault.Code());
    case FaultKind::kResNotFound:
      return Format(kResNotFoundText, "%s", fault.Arg());
    case FaultKind::kOutOfMemory:
      return ToSystemCodePage(kOutOfMemoryText);
    case FaultKind::kLibraryNotLoaded:
      return "Could not load " + fault.Arg() + " DLL";
    default:
      return std::string();
  }
}

std::string EInOutError::TextFor(int errorCode) {
  return InOutTextFor(errorCode);
}

}  // namespace platform
