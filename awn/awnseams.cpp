/*
 * Reads and sets the clock through replaceable function pointers shared by the whole process;
 * while one is null, the system's own time() or settimeofday() does the work.
 */
#include "awnseams.h"

#include <sys/time.h>

namespace {

AwnTimeSource g_timeSource = nullptr;
AwnClockSetter g_clockSetter = nullptr;

int setRealClock(time_t t)
{
    struct timeval tv = {};
    tv.tv_sec = t;
    return settimeofday(&tv, nullptr);
}

} // namespace

void AwnSetTimeSource(AwnTimeSource fn)
{
    g_timeSource = fn;
}

time_t AwnNow(void)
{
    return g_timeSource ? g_timeSource() : time(nullptr);
}

void AwnSetClockSetter(AwnClockSetter fn)
{
    g_clockSetter = fn;
}

int AwnSetClock(time_t t)
{
    return g_clockSetter ? g_clockSetter(t) : setRealClock(t);
}
