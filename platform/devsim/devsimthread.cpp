#include "devsimthread.h"

namespace devsim {

DevSimThread::DevSimThread(DevSimOptions options) : m_sim(new DevSim(std::move(options)))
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

} // namespace devsim
