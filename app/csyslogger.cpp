#include "csyslogger.h"

#include <mutex>
#include <syslog.h>

namespace {
// syslog keeps the ident by pointer for the whole run.
constexpr const char kIdent[] = "GUI";
std::once_flag s_openOnce;
} // namespace

void CSysLogger::open()
{
    // Threads that log first at once wait here until the log is open, so no
    // line goes out under the default ident.
    std::call_once(s_openOnce, [] { openlog(kIdent, LOG_CONS | LOG_ODELAY, LOG_USER); });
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
