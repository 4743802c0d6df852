/*
 * Sets up and takes down the bench in order of dependence: the socket path is published and the
 * broker listens before the simulator starts, and the simulator stops before the broker goes.
 */
#include "devsimfixture.h"

#include <cstdlib>

namespace devsimtest {

DevSimBench::DevSimBench(devsim::DevSimOptions options)
{
    m_socket = m_root.mkdir("/run") + "/quorix.sock";
    setenv("QUORIX_SOCKET", m_socket.c_str(), 1);
    quorix::BrokerOptions brokerOptions;
    brokerOptions.socketPath = m_socket;
    m_broker = std::make_unique<quorixtest::BrokerRunner>(brokerOptions);
    // Without a listening broker m_sim stays null, and ready() then reports false.
    if (m_broker->listening())
        m_sim = std::make_unique<devsim::DevSimThread>(std::move(options));
}

DevSimBench::~DevSimBench()
{
    m_sim.reset();
    m_broker.reset();
    unsetenv("QUORIX_SOCKET");
}

} // namespace devsimtest
