#pragma once
// A DevSim on a thread of its own, for programs that run the simulator in
// process (tests, benchmarks): started there, deleted there, then the thread
// ends.

#include "devsim.h"

#include <QThread>

namespace devsim {

class DevSimThread
{
public:
    explicit DevSimThread(DevSimOptions options);
    ~DevSimThread();
    DevSimThread(const DevSimThread &) = delete;
    DevSimThread &operator=(const DevSimThread &) = delete;

    // False when start() failed (no broker).
    bool started() const { return m_started; }
    DevSim &sim() { return *m_sim; }

private:
    QThread m_thread;
    DevSim *m_sim;
    bool m_started = false;
};

} // namespace devsim
