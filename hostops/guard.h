#pragma once
// Inside libHostOps: keeps exceptions inside an operation and writes the
// library's error lines.

#include "wrenutils.h"

#include <exception>

namespace hostops {

constexpr int logPriority = 6;

// Runs `body` and returns its result; an exception is logged as
// "HostOps::<operation> error: <what>\n" and turned into `failure`.
template <typename Body>
int guarded(const char *operation, int failure, Body &&body) noexcept
{
    try {
        return body();
    } catch (const std::exception &e) {
        d_syslog(logPriority, "HostOps::%s error: %s\n", operation, e.what());
    } catch (...) {
        d_syslog(logPriority, "HostOps::%s error: %s\n", operation, "unknown exception");
    }
    return failure;
}

// Logs the refusal of an argument that could leave its place in a command.
inline int rejected(const char *operation, int failure)
{
    d_syslog(logPriority, "HostOps::%s error: invalid argument\n", operation);
    return failure;
}

} // namespace hostops
