#pragma once
// Shared by the benchmarks of live device data in a window: an in-process
// broker on a thread of its own, the GUI thread's CPU clock (threadclock.h)
// and its event loop run for a while.

#include "broker.h"
#include "threadclock.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <thread>

namespace livebench {

// Runs the calling thread's event loop for `ms`.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, at most `ms`.
template<typename Done>
bool runUntil(Done done, int ms)
{
    for (int waited = 0; !done() && waited < ms; waited += 10)
        runFor(10);
    return done();
}

// An in-process broker on a socket of its own, found by the GUI's link
// through QUORIX_SOCKET.
class BrokerThread
{
public:
    explicit BrokerThread(const std::string &path) : m_broker(quorix::BrokerOptions{path})
    {
        m_broker.listen();
        m_thread = std::thread([this] { m_broker.run(); });
        ::setenv("QUORIX_SOCKET", path.c_str(), 1);
    }
    ~BrokerThread()
    {
        m_broker.stop();
        m_thread.join();
        ::unsetenv("QUORIX_SOCKET");
    }

private:
    quorix::Broker m_broker;
    std::thread m_thread;
};

} // namespace livebench
