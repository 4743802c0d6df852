#pragma once
// How long the calling thread has waited for a processor. On a loaded
// machine the scheduler keeps a thread away for tens of milliseconds now
// and then; tests that bound a span of the thread's own time take that
// wait off, so that they catch a freeze of the code, not the machine's load.

#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace vyx::test {

// The calling thread's time so far runnable but waiting for a processor, in
// nanoseconds (the second field of /proc/thread-self/schedstat); 0 where the
// kernel does not tell, which leaves net times equal to wall-clock times.
inline std::int64_t runQueueWaitNs()
{
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    char *rest = nullptr;
    std::strtoll(text, &rest, 10); // time on a processor
    return std::strtoll(rest, nullptr, 10);
}

} // namespace vyx::test
