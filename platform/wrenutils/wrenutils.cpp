#include "wrenutils.h"

#include <cstdarg>
#include <syslog.h>

extern "C" void d_openlog(const char *ident)
{
    openlog(ident, LOG_CONS | LOG_NDELAY | LOG_PID, LOG_DAEMON);
}

extern "C" void d_syslog(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}
