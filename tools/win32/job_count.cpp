// The cores of the process's affinity mask.
#include <windows.h>

#include "tools/job_count.h"

namespace tools {

int AvailableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int n = 0;
    for (; process != 0; process &= process - 1) ++n;
    return n;
  }
  return 1;
}

}  // namespace tools
