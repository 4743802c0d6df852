#pragma once
// A real NTP server for tests: chronyd on 127.0.0.1:123, serving its own
// clock without touching it (-x, and no CAP_SYS_TIME), in the test's private
// user and network namespace. Its configuration and pid file live in
// `folder`; stopped by its process id.

#include "serverprocess.h"

#include <QProcess>
#include <QString>

namespace vyx::test {

class ChronyServer
{
public:
    // `synchronised` false: no local reference, so it answers unsynchronised
    // (leap indicator 3, stratum 0).
    explicit ChronyServer(const QString &folder, bool synchronised = true);
    ~ChronyServer();
    ChronyServer(const ChronyServer &) = delete;
    ChronyServer &operator=(const ChronyServer &) = delete;

    // True once chronyd wrote its pid file.
    bool running() const { return m_running; }

private:
    vyx::test::ServerProcess m_process;
    bool m_running = false;
};

} // namespace vyx::test
