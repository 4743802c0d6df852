#pragma once
// The GUI program's operational log: syslog with ident "GUI", LOG_USER,
// printf-style, opened on first use from any thread. Texts that come from
// elsewhere (QML, peers) are always logged through "%s", never as a format.

#include <atomic>
#include <cstdarg>

class CSysLogger
{
public:
    CSysLogger() = delete;

    // Opens the system log once; later calls do nothing.
    static void open();

    // Writes one message with priority LOG_INFO.
    static void log(const char *format, ...) __attribute__((format(printf, 1, 2)));

    // Writes one message with the given syslog priority.
    static void log(int priority, const char *format, ...) __attribute__((format(printf, 2, 3)));

private:
    // The system log has been opened; set once, never cleared.
    static std::atomic<bool> s_isOpen;

    static void write(int priority, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
};
