// How many threads a command uses: -j N when given, otherwise the cores the process may run on
// (its CPU affinity on Linux), at least one.
#pragma once

namespace tools {

// The cores this process may run on; 1 when that cannot be told.
int AvailableCores();

// The threads to use for `jobs` as parsed from -j (0: not given).
inline int JobCount(int jobs) {
  return jobs > 0 ? jobs : AvailableCores();
}

}  // namespace tools
