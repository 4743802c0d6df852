#pragma once
// Captures what a test binary writes to the system log. The test support
// library defines openlog/syslog/vsyslog itself, so every log call of the code
// under test (CSysLogger, d_syslog, libHostOps) lands here instead of a syslog
// daemon. Set VYX_LOG_ECHO=1 to also print the lines on standard error.

#include <string>
#include <vector>

namespace vyx::test {

struct LogEntry
{
    int priority;
    std::string text;
};

class LogCapture
{
public:
    static std::vector<LogEntry> entries();
    static std::vector<std::string> lines();
    // True when some line contains `fragment`.
    static bool contains(const std::string &fragment);
    // Number of lines equal to `line`.
    static int count(const std::string &line);
    static void clear();

    // What the last openlog call passed, and how often openlog was called.
    static std::string ident();
    static int option();
    static int facility();
    static int openCount();
};

} // namespace vyx::test
