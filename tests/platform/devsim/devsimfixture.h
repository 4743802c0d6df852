#pragma once
// The device simulator for tests: the simulator core on a thread of its own,
// and a bench of a temporary VYX_ROOT, an in-process broker on a socket below
// it (QUORIX_SOCKET points there, so a GUI link in the same process finds it)
// and the simulator. Tests drive the simulator through DevSim::command() and
// watch it through DevSim::waitFor() from their own thread.

#include "devsim.h"
#include "quorixpeer.h"
#include "temproot.h"

#include <QThread>

#include <memory>
#include <string>

namespace devsimtest {

// A DevSim started on its own thread; deleted on that thread, then the
// thread ends.
class DevSimThread
{
public:
    explicit DevSimThread(devsim::DevSimOptions options);
    ~DevSimThread();
    DevSimThread(const DevSimThread &) = delete;
    DevSimThread &operator=(const DevSimThread &) = delete;

    // False when start() failed (no broker).
    bool started() const { return m_started; }
    devsim::DevSim &sim() { return *m_sim; }

private:
    QThread m_thread;
    devsim::DevSim *m_sim;
    bool m_started = false;
};

class DevSimBench
{
public:
    explicit DevSimBench(devsim::DevSimOptions options = {});
    ~DevSimBench();

    bool ready() const { return m_broker->listening() && m_sim && m_sim->started(); }
    devsim::DevSim &sim() { return m_sim->sim(); }
    const std::string &socket() const { return m_socket; }
    const vyx::test::TempRoot &root() const { return m_root; }

private:
    vyx::test::TempRoot m_root;
    std::string m_socket;
    std::unique_ptr<quorixtest::BrokerRunner> m_broker;
    std::unique_ptr<DevSimThread> m_sim;
};

} // namespace devsimtest
