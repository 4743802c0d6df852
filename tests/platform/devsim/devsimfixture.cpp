#include "devsimfixture.h"

#include <cstdlib>

namespace devsimtest {

DevSimThread::DevSimThread(devsim::DevSimOptions options) : m_sim(new devsim::DevSim(std::move(options)))
{
    m_thread.setObjectName("DevSimThread");
    m_sim->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_sim, [this] { m_started = m_sim->start(); }, Qt::BlockingQueuedConnection);
}

DevSimThread::~DevSimThread()
{
    QMetaObject::invokeMethod(m_sim, [this] { delete m_sim; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

DevSimBench::DevSimBench(devsim::DevSimOptions options)
{
    m_socket = m_root.mkdir("/run") + "/quorix.sock";
    setenv("QUORIX_SOCKET", m_socket.c_str(), 1);
    quorix::BrokerOptions brokerOptions;
    brokerOptions.socketPath = m_socket;
    m_broker = std::make_unique<quorixtest::BrokerRunner>(brokerOptions);
    if (m_broker->listening())
        m_sim = std::make_unique<DevSimThread>(std::move(options));
}

DevSimBench::~DevSimBench()
{
    m_sim.reset();
    m_broker.reset();
    unsetenv("QUORIX_SOCKET");
}

} // namespace devsimtest
