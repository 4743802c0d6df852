#pragma once
// The calling thread's CPU clock, for the device benchmarks' per-thread costs.

#include <ctime>

namespace livebench {

// CPU time of the calling thread in seconds.
inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace livebench
