// The branding inputs of a Windows launcher on arbitrary bytes: a .ico file is read or refused
// with EBadIcon, and version information is read, changed and written or refused with
// EBadVersionInfo; what was written reads back with the string that was set.
#include <cstdlib>
#include <string>

#include "platform/exceptions.h"
#include "tools/exe_format/icon_resources.h"
#include "tools/exe_format/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  try {
    std::vector<tools::IconImage> images = tools::ParseIcoFile(bytes, "fuzz.ico");
    std::vector<tools::PeResource> resources;
    tools::SetIconResources(resources, images);
    if (tools::ReadIconGroup(resources).size() != images.size()) std::abort();
  } catch (const tools::EBadIcon&) {
  }
  try {
    std::vector<uint8_t> updated =
        tools::UpdateVersionInfo(bytes, {{"ProductName", "Fuzz \xC3\xA9"}, {"FileVersion", "1.2"}});
    tools::VersionInfoView view = tools::ReadVersionInfo(updated);
    bool found = false;
    for (const auto& [key, value] : view.strings)
      if (key == "ProductName") {
        found = value == "Fuzz \xC3\xA9";
        break;
      }
    if (!found || view.fileVersionMs != 0x00010002u) std::abort();
  } catch (const tools::EBadVersionInfo&) {
  }
  return 0;
}
