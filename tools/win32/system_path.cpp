// Paths and system strings on Windows: wide paths, ANSI code page strings.
#include <windows.h>

#include "tools/system_path.h"

namespace tools {

std::filesystem::path PathFromSystem(const std::string& text) {
  // An empty string returns an empty path, and the zero length never reaches the API, which would
  // reject it.
  if (text.empty()) return {};
  // The first call, given no buffer, returns the count of UTF-16 units; the second fills a string
  // of exactly that size, with no terminator because the length is explicit.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return std::filesystem::path(wide);
}

std::string SystemFromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  // The same two-pass sizing applies here; characters missing from the code page come out as
  // look-alikes or the default character, without error.
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
}

bool FitsSystemCodePage(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty() || GetACP() == CP_UTF8) return true;  // UTF-8 holds every character
  BOOL usedDefault = FALSE;
  // WC_NO_BEST_FIT_CHARS makes look-alikes the default character too, so usedDefault reports them.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      nullptr, 0, nullptr, &usedDefault);
  return !usedDefault;
}

}  // namespace tools
