/*
 * Writes a chronyd configuration, starts the daemon and waits for its pid file, whose presence
 * decides what running() reports. The destructor asks the daemon to end and waits up to five
 * seconds for it.
 */
#include "chronyserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <signal.h>

namespace vyx::test {

ChronyServer::ChronyServer(const QString &folder, bool synchronised)
{
    const QString pidFile = folder + "/chronyd.pid";
    QFile conf(folder + "/chrony.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return;
    conf.write(QStringLiteral("port 123\nbindaddress 127.0.0.1\nallow 127.0.0.1\ncmdport 0\nbindcmdaddress /\n"
                              "pidfile %1\n%2")
                       .arg(pidFile, synchronised ? "local stratum 10\n" : "")
                       .toUtf8());
    conf.close();
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // setpriv replaces itself with chronyd and -d keeps that in the foreground, so the process id
    // held here is the daemon's own.
    m_process.start("setpriv", {"--bounding-set", "-sys_time", "chronyd", "-x", "-d", "-u", "root", "-f",
                                conf.fileName()});
    // A daemon that exits early ends the wait at once instead of using up the ten seconds.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning && !QFile::exists(pidFile))
        QThread::msleep(20);
    m_running = QFile::exists(pidFile);
}

ChronyServer::~ChronyServer()
{
    // Without a process the id is 0, and kill(0) would signal the test's whole process group.
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(5000);
    }
}

} // namespace vyx::test
