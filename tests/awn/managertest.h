#pragma once
// The private network namespace of every test against the network-manager
// peer (the manager's port is fixed), and the fixture of the tests that run
// services against it: the peer listening, the transport initialised to it
// and a fixed "now".

#include "awnseams.h"
#include "awnservice.h"
#include "awntelegram.h"
#include "tcpcom.h"

#include "netmanpeer.h"
#include "namespaces.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace awntest {

// Entered before main, while the process has one thread.
inline std::string g_isolationError;
inline const bool g_isolated = vyx::test::enterPrivateNetwork(&g_isolationError);

const int kPeerWaitMs = 5000;
const time_t kNow = 1720000000; // the library's "now" in these tests

inline time_t fixedNow()
{
    return kNow;
}

// The 14-character time field of `t` in local time.
inline std::string timeText(time_t t)
{
    struct tm tm;
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
    return text;
}

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_isolated) << g_isolationError;
        AwnSetTimeSource(fixedNow);
        ASSERT_TRUE(m_peer.startListener());
        ASSERT_EQ(AwnInitCommunication(0, "127.0.0.1", 1000, 0), 0);
    }
    void TearDown() override
    {
        AwnCloseAllServices();
        CommExit();
        AwnSetTimeSource(nullptr);
    }

    int open(const char *name, const char *id = "HLA")
    {
        return AwnOpenService(name, id, '1', '0', 1, nullptr, '0', 0, nullptr, nullptr);
    }

    // Opens service "VYX5" / "HLA" as handle 1 and takes the manager's first
    // telegram, which needs no request: afterwards every receive asks with
    // one 'R'. Sets m_handle and m_conn.
    void openAndGreet()
    {
        m_handle = open("VYX5");
        ASSERT_EQ(m_handle, 1);
        m_conn = m_peer.waitForConnection(kPeerWaitMs);
        ASSERT_GE(m_conn, 0);
        // The peer frames on its own thread: without this wait a test that
        // counts the telegrams sent so far may count before the open.
        ASSERT_TRUE(m_peer.waitForTelegrams(m_conn, 1, kPeerWaitMs));
        m_peer.send(m_conn, dataTelegram('U', '1', 'D', "hello"));
        AWN_TELEGRAM t;
        ASSERT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), 0);
        ASSERT_EQ(std::string(t.Data, 5), "hello");
    }

    // The request telegrams that the client sent on `conn`.
    size_t requestsOn(int conn) const
    {
        size_t n = 0;
        for (const std::string &telegram : m_peer.telegrams(conn))
            n += telegram[0] == 'R';
        return n;
    }

    NetmanPeer m_peer;
    int m_handle = -1;
    int m_conn = -1;
};

} // namespace awntest
