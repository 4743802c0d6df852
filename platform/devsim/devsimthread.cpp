/*
 * Builds the simulator, moves it to its own thread and starts it there.
 */
#include "devsimthread.h"

#include "happensbefore.h"

namespace devsim {

DevSimThread::DevSimThread(DevSimOptions options) : m_sim(new DevSim(std::move(options)))
{
    m_thread.setObjectName("DevSimThread");
    m_sim->moveToThread(&m_thread);
    m_thread.start();
    vyx::hb::invokeBlocking(m_sim, [this] { m_started = m_sim->start(); });
}

DevSimThread::~DevSimThread()
{
    // Deletion needs the thread's event loop, so it comes before quit().
    vyx::hb::invokeBlocking(m_sim, [this] { delete m_sim; });
    m_thread.quit();
    m_thread.wait();
}

} // namespace devsim
