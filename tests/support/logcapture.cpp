/*
 * Takes the place of the C library's syslog functions in the test binary and keeps what they
 * receive in one state behind a mutex. Plain and fortified calls all end in record(), which
 * formats the text and appends it, while openlog stores its arguments. The readers return copies,
 * so a result stays valid while other threads go on logging.
 */
#include "logcapture.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vyx::test {
namespace {

// clear() empties only the entries; ident, option, facility and the number of opens outlast it.
struct State
{
    std::mutex mutex;
    std::vector<LogEntry> entries;
    std::string ident;
    int option = 0;
    int facility = 0;
    int opens = 0;
};

State &state()
{
    static State *s = new State; // never destroyed: logging may go on during exit
    return *s;
}

// The format comes from the program under test, as syslog takes it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void record(int priority, const char *format, va_list args)
{
    va_list copy;
    // Formatting uses up an argument list, so measuring works on a copy and the original is left
    // for the real pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error gives a negative length; the entry is then still recorded, with empty
    // text.
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is for the closing null, which lands on the string's own terminator: "abc"
    // measures 3 and is written with a size of 4.
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    if (std::getenv("VYX_LOG_ECHO"))
        std::fprintf(stderr, "[syslog %d] %s\n", priority, text.c_str());
    State &s = state();
    // Formatting and echoing are done by now, so the lock is held only for the append.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.push_back({priority, std::move(text)});
}
#pragma GCC diagnostic pop

} // namespace

std::vector<LogEntry> LogCapture::entries()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().entries;
}

std::vector<std::string> LogCapture::lines()
{
    std::vector<std::string> out;
    // entries() takes the lock itself and hands back a copy. The mutex is not recursive, so a
    // caller that already held it would deadlock.
    for (const LogEntry &e : entries())
        out.push_back(e.text);
    return out;
}

bool LogCapture::contains(const std::string &fragment)
{
    for (const LogEntry &e : entries())
        if (e.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

int LogCapture::count(const std::string &line)
{
    int n = 0;
    // The whole text must match, including any line end: "x\n" does not count as "x".
    for (const LogEntry &e : entries())
        n += e.text == line;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().entries.clear();
}

std::string LogCapture::ident()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().ident;
}

int LogCapture::option()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().option;
}

int LogCapture::facility()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().facility;
}

int LogCapture::openCount()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().opens;
}

} // namespace vyx::test

// The system log of the test binary.
extern "C" {

void openlog(const char *ident, int option, int facility)
{
    auto &s = vyx::test::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A null ident is legal for openlog but not for std::string, so it is kept as empty.
    s.ident = ident ? ident : "";
    s.option = option;
    s.facility = facility;
    ++s.opens;
}

// Does nothing, so the ident and the other openlog values can still be read after closing.
void closelog(void) {}

void vsyslog(int priority, const char *format, va_list args)
{
    vyx::test::record(priority, format, args);
}

void syslog(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vyx::test::record(priority, format, args);
    va_end(args);
}

// The fortified forms that optimised builds call instead.
void __vsyslog_chk(int priority, int, const char *format, va_list args)
{
    vyx::test::record(priority, format, args);
}

// The unnamed int is the fortify flag, which has no effect on what is recorded.
void __syslog_chk(int priority, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vyx::test::record(priority, format, args);
    va_end(args);
}

} // extern "C"
