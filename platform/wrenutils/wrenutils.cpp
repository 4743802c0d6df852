#include "wrenutils.h"

#include <errno.h>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<const char *> s_ident{nullptr};

// Appends "<ident>[<pid>]: <text>" as one line to $VYX_LOG_FILE, in a single
// write, so the lines of several processes sharing the file never mix.
__attribute__((format(printf, 1, 0))) void appendToLogFile(const char *format, va_list args)
{
    const char *path = std::getenv("VYX_LOG_FILE");
    if (!path || !*path)
        return;
    va_list count;
    va_copy(count, args);
    const int length = std::vsnprintf(nullptr, 0, format, count);
    va_end(count);
    if (length < 0)
        return;
    const char *ident = s_ident.load();
    std::string line = std::string(ident ? ident : program_invocation_short_name) + "["
                       + std::to_string(getpid()) + "]: ";
    const size_t prefix = line.size();
    line.resize(prefix + size_t(length) + 1);
    std::vsnprintf(&line[prefix], size_t(length) + 1, format, args);
    line.resize(prefix + size_t(length));
    if (line.empty() || line.back() != '\n')
        line += '\n';
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (::write(fd, line.data(), line.size()) < 0) {
        // The log file is a convenience beside syslog; nothing to report to.
    }
    ::close(fd);
}

} // namespace

extern "C" void d_openlog(const char *ident)
{
    s_ident = ident;
    openlog(ident, LOG_CONS | LOG_NDELAY | LOG_PID, LOG_DAEMON);
}

extern "C" void d_syslog(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    vsyslog(priority, format, args);
    appendToLogFile(format, again);
    va_end(again);
    va_end(args);
}
