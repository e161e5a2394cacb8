#pragma once
// The peak resident memory of a benchmark's process, for its counters.

#include <sys/resource.h>

namespace bench {

// Peak resident memory of the process so far, in MB.
inline double PeakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
