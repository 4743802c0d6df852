#include "csyslogger.h"

#include <mutex>
#include <syslog.h>

namespace {
// syslog keeps the ident by pointer for the whole run.
constexpr const char kIdent[] = "GUI";
} // namespace

std::atomic<bool> CSysLogger::s_isOpen{false};

void CSysLogger::open()
{
    if (s_isOpen.load(std::memory_order_acquire))
        return;
    // Threads that log first at once wait here until the log is open, so no
    // line goes out under the default ident.
    static std::mutex openLock;
    std::lock_guard<std::mutex> guard(openLock);
    if (!s_isOpen.load(std::memory_order_relaxed)) {
        openlog(kIdent, LOG_CONS | LOG_ODELAY, LOG_USER);
        s_isOpen.store(true, std::memory_order_release);
    }
}

void CSysLogger::write(int priority, const char *format, va_list args)
{
    open();
    vsyslog(priority, format, args);
}

void CSysLogger::log(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    write(LOG_INFO, format, args);
    va_end(args);
}

void CSysLogger::log(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    write(priority, format, args);
    va_end(args);
}
