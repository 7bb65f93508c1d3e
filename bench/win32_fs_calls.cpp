// What one file-system call costs on this Windows (or under Wine): each of the calls that the
// launcher makes per entry, timed over N fresh files in a folder of N files, in microseconds per
// call (median of the rounds). Build and run:
//   i686-w64-mingw32-g++ -O2 -static -o win32_fs_calls.exe bench/win32_fs_calls.cpp
//   wine win32_fs_calls.exe FOLDER [N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Step {
  const char* name;
  std::function<void(const std::string& path, HANDLE& h)> run;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32_fs_calls FOLDER [N]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int n = argc > 2 ? std::atoi(argv[2]) : 1500;
  const std::string root = folder.size() >= 2 && folder[1] == ':' ? folder.substr(0, 2) + "\\" : "";
  static char block[8192];
  FILETIME when = {};
  SYSTEMTIME st = {2024, 1, 1, 1, 12, 0, 0, 0};
  SystemTimeToFileTime(&st, &when);

  // In the order the launcher makes them for one entry.
  std::vector<Step> steps = {
      {"GetDiskFreeSpaceA",
       [&](const std::string&, HANDLE&) {
         DWORD a, b, c, d;
         GetDiskFreeSpaceA(root.empty() ? nullptr : root.c_str(), &a, &b, &c, &d);
       }},
      {"FindFirstFileA (missing)",
       [&](const std::string& p, HANDLE&) {
         WIN32_FIND_DATAA data;
         HANDLE f = FindFirstFileA(p.c_str(), &data);
         if (f != INVALID_HANDLE_VALUE) FindClose(f);
       }},
      {"GetFileAttributesA (folder)",
       [&](const std::string&, HANDLE&) { GetFileAttributesA(folder.c_str()); }},
      {"GetFileAttributesA (missing)",
       [&](const std::string& p, HANDLE&) { GetFileAttributesA(p.c_str()); }},
      {"CreateFileA (create)",
       [&](const std::string& p, HANDLE& h) {
         h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
       }},
      {"WriteFile 8 KB",
       [&](const std::string&, HANDLE& h) {
         DWORD done;
         WriteFile(h, block, sizeof block, &done, nullptr);
       }},
      {"Sleep(0)", [&](const std::string&, HANDLE&) { Sleep(0); }},
      {"DosDateTimeToFileTime+Local",
       [&](const std::string&, HANDLE&) {
         FILETIME local, utc;
         DosDateTimeToFileTime(0x5821, 0x6000, &local);
         LocalFileTimeToFileTime(&local, &utc);
       }},
      {"SetFileTime",
       [&](const std::string&, HANDLE& h) { SetFileTime(h, nullptr, nullptr, &when); }},
      {"CloseHandle", [&](const std::string&, HANDLE& h) { CloseHandle(h); }},
      {"SetFileAttributesA",
       [&](const std::string& p, HANDLE&) {
         SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_ARCHIVE);
       }},
      {"DeleteFileA (clean-up)", [&](const std::string& p, HANDLE&) { DeleteFileA(p.c_str()); }},
  };
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) paths.push_back(folder + "\\file" + std::to_string(i) + ".dat");
  std::vector<HANDLE> handles(n, INVALID_HANDLE_VALUE);
  const int rounds = 3;
  std::vector<std::vector<double>> times(steps.size());
  for (int r = 0; r < rounds; ++r) {
    // Step by step over all files, so that each figure is one kind of call.
    for (size_t s = 0; s < steps.size(); ++s) {
      double start = Now();
      for (int i = 0; i < n; ++i) steps[s].run(paths[i], handles[i]);
      times[s].push_back((Now() - start) / n * 1e6);
    }
  }
  double total = 0;
  for (size_t s = 0; s < steps.size(); ++s) {
    std::sort(times[s].begin(), times[s].end());
    double median = times[s][rounds / 2];
    if (s + 1 < steps.size()) total += median;
    std::printf("%-30s %8.1f us\n", steps[s].name, median);
  }
  std::printf("%-30s %8.1f us per entry (one 8 KB write, one yield)\n", "sum", total);
  RemoveDirectoryA(folder.c_str());
  return 0;
}
