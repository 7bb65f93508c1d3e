// The version information of a Windows executable (RT_VERSION, type 16, id 1): what Explorer
// shows on the Details tab. It is a tree of blocks, each one
//
//   u16 wLength (the block with its children), u16 wValueLength (bytes, or UTF-16 units with
//   the terminating zero for a text value), u16 wType (1 text, 0 binary), the key in UTF-16 with
//   a zero, padding to 4 bytes, the value, padding to 4 bytes, then the children, each 4-aligned.
//
// The root "VS_VERSION_INFO" holds VS_FIXEDFILEINFO (52 bytes: 0xFEEF04BD, struct version, then
// the file version and the product version as two u32 each, high word first) and two children:
// "StringFileInfo" with one table per language and code page ("040904E4": US English, 1252) of
// string values, and "VarFileInfo" with "Translation" listing those pairs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "tools/exe_format/pe_resources.h"

namespace tools {

constexpr uint16_t kResourceTypeVersion = 16;  // RT_VERSION

// Version information that cannot be read or a value that cannot be set; the message says why.
class EBadVersionInfo : public platform::Exception {
 public:
  explicit EBadVersionInfo(const std::string& why);
};

// One string of the version information, as the user gave it: key and UTF-8 value.
struct VersionString {
  std::string key;
  std::string value;
};

// The keys that may be set (ProductName, ProductVersion, FileVersion, CompanyName,
// FileDescription, LegalCopyright, OriginalFilename), comma-separated, for messages.
std::string VersionKeyList();

// "KEY=VALUE" checked: a known key, a value in UTF-8, and for FileVersion and ProductVersion
// dotted numbers. EBadVersionInfo saying what is wrong.
VersionString ParseVersionString(const std::string& assignment);

// "1", "1.2", "1.2.3" or "1.2.3.4", each part 0 to 65535, as the two u32 of VS_FIXEDFILEINFO
// (parts left out are 0); false when the text is not that.
bool ParseDottedVersion(const std::string& text, uint32_t& ms, uint32_t& ls);

// The strings of the version information after the change: each key set in every string table,
// added where a table lacks it, and FileVersion and ProductVersion also in the fixed numbers.
// Everything else stays. EBadVersionInfo when data is not version information.
std::vector<uint8_t> UpdateVersionInfo(const std::vector<uint8_t>& data,
                                       const std::vector<VersionString>& strings);
// New version information with only these strings (US English, code page 1252).
std::vector<uint8_t> NewVersionInfo(const std::vector<VersionString>& strings);

// Sets the strings in every version resource of the image's resources, or adds one (id 1, US
// English) when there is none.
void SetVersionStrings(std::vector<PeResource>& resources,
                       const std::vector<VersionString>& strings);

// What the version information holds, as read back: the strings of its first table (UTF-8)
// and the fixed file and product versions.
struct VersionInfoView {
  std::vector<std::pair<std::string, std::string>> strings;
  uint32_t fileVersionMs = 0, fileVersionLs = 0;
  uint32_t productVersionMs = 0, productVersionLs = 0;
};
VersionInfoView ReadVersionInfo(const std::vector<uint8_t>& data);

}  // namespace tools
