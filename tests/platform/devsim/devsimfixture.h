#pragma once
// The device simulator for tests: the simulator core on a thread of its own,
// and a bench of a temporary VYX_ROOT, an in-process broker on a socket below
// it (QUORIX_SOCKET points there, so a GUI link in the same process finds it)
// and the simulator. Tests drive the simulator through DevSim::command() and
// watch it through DevSim::waitFor() from their own thread.

#include "devsimthread.h"
#include "quorixpeer.h"
#include "temproot.h"

#include <memory>
#include <string>

namespace devsimtest {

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
    std::unique_ptr<devsim::DevSimThread> m_sim;
};

} // namespace devsimtest
