// The transport against the network-manager peer, inside a private network
// namespace (the manager's port is fixed and discovery broadcasts).
#include "awnerror.h"
#include "awnseams.h"
#include "tcpcom_p.h"

#include "descriptor.h"
#include "managertest.h"
#include "netmanpeer.h"
#include "runqueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using awntest::kPeerWaitMs;

// A request telegram ('R', request '1') from `sender` to `receiver`.
std::string request(const std::string &sender, const std::string &receiver)
{
    // Adds the request letter and 14 blanks, where a time can stand, to the 40-byte header: 55
    // bytes, the length the split-write test asks for.
    return awntest::telegramHeader('R', "03.00", sender, receiver) + "1" + std::string(14, ' ');
}

// Gives each test a known client name and returns the library to its uninitialised state
// afterwards, since mode, manager address and name are shared by the whole process.
class AwnTcpCom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is sent outside the
        // private namespace.
        ASSERT_TRUE(awntest::g_isolated) << awntest::g_isolationError;
        // Written anew for each test because ClientNameInRequest changes it.
        std::snprintf(g_TcpClientName, sizeof g_TcpClientName, "tcpcom");
    }
    void TearDown() override
    {
        for (int sock : m_socks)
            close(sock);
        CommExit();
    }

    // Closed after the test: sockets that the library does not close itself.
    void keepOpen(int sock) { m_socks.push_back(sock); }

    // A socket that the library closes itself, as on -19, must not go in here: by the end of the
    // test its number may belong to another descriptor.
    std::vector<int> m_socks;
};

// A connection through the library to a manager at a known address: the
// library's socket m_sock, the peer's connection m_conn.
class AwnTcpConnection : public AwnTcpCom
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so it is checked
        // before going on.
        ASSERT_NO_FATAL_FAILURE(AwnTcpCom::SetUp());
        ASSERT_TRUE(m_peer.startListener());
        // A given address makes discovery unnecessary, so the peer needs only its listener.
        ASSERT_EQ(AwnInitCommunication(0, "127.0.0.1", 1000, 0), 0);
        m_sock = CommConnect();
        ASSERT_GE(m_sock, 0);
        m_conn = m_peer.waitForConnection(kPeerWaitMs);
        ASSERT_GE(m_conn, 0);
    }

    awntest::NetmanPeer m_peer;
    int m_sock = -1;
    int m_conn = -1;
};

// What `fn` took, in seconds, less the time this thread waited for a
// processor meanwhile: the library's own waits, not the machine's load.
double secondsOf(const std::function<void()> &fn)
{
    // The queueing time is that of the calling thread, so fn must do its waiting there. With 1.3 s
    // on the wall and 0.2 s of them spent queued, the result is 1.1 s.
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t queued = vyx::test::runQueueWaitNs();
    fn();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return wall - double(vyx::test::runQueueWaitNs() - queued) / 1e9;
}

TEST_F(AwnTcpCom, DiscoveryReplies)
{
    // The version is judged as a number: 5, 6 and 10 pass, 4.2 and a letter give -47, and a reply
    // without a version passes. Comparing only the first digit would refuse 10. A valid address
    // after P replaces the sender's; 127.0.0.2999 is dropped whole, not shortened to a valid one,
    // and the sender's is kept. HELLO and AWN-NETMA are passed over, so a foreign datagram alone
    // ends like silence, in -6.
    struct Case
    {
        const char *name;
        std::vector<std::string> replies;
        int result;
        const char *manager; // address after discovery
        const char *connectedTo;
    } cases[] = {
        {"plain reply", {"AWN-NETMAN"}, 0, "127.0.0.1", "127.0.0.1"},
        {"current version", {"AWN-NETMAN V 6.0"}, 0, "127.0.0.1", "127.0.0.1"},
        {"two-digit version", {"AWN-NETMAN V 10"}, 0, "127.0.0.1", "127.0.0.1"},
        {"outdated version", {"AWN-NETMAN V 4.2"}, -47, "0.0.0.0", nullptr},
        {"version without digit", {"AWN-NETMAN V x"}, -47, "0.0.0.0", nullptr},
        {"named address", {"AWN-NETMAN V 6 P 127.0.0.2"}, 0, "127.0.0.2", "127.0.0.2"},
        {"named address ending its line", {"AWN-NETMAN V 6 P 127.0.0.2\r\n"}, 0, "127.0.0.2", "127.0.0.2"},
        {"invalid named address", {"AWN-NETMAN P 127.0.0.2999 V 6"}, 0, "127.0.0.1", "127.0.0.1"},
        {"foreign datagram first", {"HELLO", "AWN-NETMAN V 5"}, 0, "127.0.0.1", "127.0.0.1"},
        {"foreign datagram only", {"AWN-NETMA"}, -6, "0.0.0.0", nullptr},
        {"no reply", {}, -6, "0.0.0.0", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        awntest::NetmanPeer peer;
        ASSERT_TRUE(peer.startDiscovery(c.replies));
        ASSERT_TRUE(peer.startListener());
        // The null address starts each row without a known manager, so CommConnect has to discover
        // one.
        ASSERT_EQ(AwnInitCommunication(0, nullptr, 1000, 0), 0);
        EXPECT_STREQ(AwnGetManagerAddress(), "0.0.0.0");
        int sock = CommConnect();
        // A good socket number varies, so it counts as 0 here.
        EXPECT_EQ(sock < 0 ? sock : 0, c.result);
        EXPECT_STREQ(AwnGetManagerAddress(), c.manager);
        if (c.connectedTo) {
            int conn = peer.waitForConnection(kPeerWaitMs);
            ASSERT_GE(conn, 0);
            // The peer's own address on the connection shows which address the library dialled.
            EXPECT_EQ(peer.localAddress(conn), c.connectedTo);
            EXPECT_EQ(CommDisconnect(sock), 0);
        }
        // One connect sends one request, also when a foreign datagram comes first.
        ASSERT_EQ(peer.requests().size(), 1u);
        EXPECT_EQ(peer.requests()[0], "AWN-REQUEST from tcpcom");
    }
}

TEST_F(AwnTcpCom, KnownManagerIsKeptAndOutdatedOneForgotten)
{
    awntest::NetmanPeer peer;
    ASSERT_TRUE(peer.startDiscovery({"AWN-NETMAN V 4"}));
    ASSERT_TRUE(peer.startListener());
    ASSERT_EQ(AwnInitCommunication(0, nullptr, 1000, 0), 0);
    EXPECT_EQ(CommConnect(), -47);
    // The next connection discovers again and takes the newer manager.
    peer.setReplies({"AWN-NETMAN V 5"});
    int sock = CommConnect();
    ASSERT_GE(sock, 0);
    keepOpen(sock);
    // Once known, the manager is not looked for again.
    int again = CommConnect();
    ASSERT_GE(again, 0);
    keepOpen(again);
    // Three connects but two requests: the refused one and the one that found the manager.
    EXPECT_EQ(peer.requests().size(), 2u);
}

TEST_F(AwnTcpCom, DiscoveryWaitsWholeSecondsOnly)
{
    awntest::NetmanPeer peer;
    ASSERT_TRUE(peer.startDiscovery({}));
    // 1999 ms count as one second; rounding up would wait two and miss the 1.8 s bound.
    ASSERT_EQ(AwnInitCommunication(0, nullptr, 1999, 0), 0);
    double waited = secondsOf([] { EXPECT_EQ(CommConnect(), -6); });
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 1.8);
}

TEST_F(AwnTcpCom, ClientNameInRequest)
{
    awntest::NetmanPeer peer;
    ASSERT_TRUE(peer.startDiscovery({"AWN-NETMAN"}));
    ASSERT_TRUE(peer.startListener());
    // Replaces the name from SetUp before the connect that sends it.
    std::snprintf(g_TcpClientName, sizeof g_TcpClientName, "vyx5");
    ASSERT_EQ(AwnInitCommunication(0, nullptr, 1000, 0), 0);
    int sock = CommConnect();
    ASSERT_GE(sock, 0);
    keepOpen(sock);
    EXPECT_EQ(peer.requests().at(0), "AWN-REQUEST from vyx5");
}

TEST_F(AwnTcpConnection, ExactLengthAcrossSplitWrites)
{
    keepOpen(m_sock);
    std::string telegram = request("NETMAN", "HLA");
    // The peer writes from a second thread because the receive below blocks until all 55 bytes are
    // there. It has to collect them from split writes and take no byte of NEXT, which follows
    // directly.
    std::thread writer([&] { m_peer.send(m_conn, telegram + "NEXT", 7, 20); });
    char buffer[64] = {};
    EXPECT_EQ(CommReceive(m_sock, buffer, 55, 5), m_sock);
    writer.join();
    EXPECT_EQ(std::string(buffer, 55), telegram);
    // The rest stays for the next receive.
    EXPECT_EQ(CommReceive(m_sock, buffer, 4, 5), m_sock);
    EXPECT_EQ(std::string(buffer, 4), "NEXT");
}

TEST_F(AwnTcpConnection, ZeroTimeOutProbeConsumesNothing)
{
    keepOpen(m_sock);
    char buffer[8] = {};
    EXPECT_EQ(CommReceive(m_sock, buffer, 4, 0), -18);
    ASSERT_TRUE(m_peer.send(m_conn, "ABCD"));
    // This takes ABCD out of the stream, so the probes below can only find EFGH.
    EXPECT_EQ(CommReceive(m_sock, buffer, 4, 2), m_sock); // wait for it to arrive
    ASSERT_TRUE(m_peer.send(m_conn, "EFGH"));
    usleep(100000);
    EXPECT_EQ(CommReceive(m_sock, buffer, 4, 0), m_sock);
    // Had the first probe taken the four bytes, this one would give -18.
    EXPECT_EQ(CommReceive(m_sock, buffer, 4, 0), m_sock);
    EXPECT_EQ(CommReceive(m_sock, buffer, 4, 1), m_sock);
    EXPECT_EQ(std::string(buffer, 4), "EFGH");
}

TEST_F(AwnTcpConnection, PeerClosingMidReceiveClosesTheSocket)
{
    // 30 of the 40 bytes asked for arrive before the close, so the receive is cut off partway.
    ASSERT_TRUE(m_peer.send(m_conn, std::string(30, 'S')));
    m_peer.closeConnection(m_conn);
    // Made while the socket is open. keepOpen is not called, as the library closes this socket
    // itself.
    const vyx::test::DescriptorProbe probe(m_sock);
    char buffer[64];
    EXPECT_EQ(CommReceive(m_sock, buffer, 40, 5), -19);
    // -19 means the transport has closed the socket.
    EXPECT_FALSE(probe.stillOpen());
}

TEST_F(AwnTcpConnection, StalledPeer)
{
    keepOpen(m_sock);
    const vyx::test::DescriptorProbe probe(m_sock);
    ASSERT_TRUE(m_peer.send(m_conn, std::string(20, 'S')));
    char buffer[64];
    // Part of a telegram, then silence: incomplete, and the socket stays open.
    double waited = secondsOf([&] { EXPECT_EQ(CommReceive(m_sock, buffer, 40, 1), -22); });
    // The bound leaves room for the one second asked for, but not for a second full wait after the
    // partial data.
    EXPECT_LT(waited, 1.8);
    // The 20 bytes went with the call before, so nothing has arrived for this one: -6, not -22.
    EXPECT_EQ(CommReceive(m_sock, buffer, 40, 1), -6);
    EXPECT_TRUE(probe.stillOpen());

    // A manager that reads nothing: sends pile up until the buffers are full.
    m_peer.setStalled(true);
    int small = 4096;
    ASSERT_EQ(setsockopt(m_sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    // 16 MiB are more than the small send buffer and the peer's receive buffer take, so only part
    // goes out and the send gives -22, like the partial receive.
    std::string block(16 << 20, 'B');
    EXPECT_EQ(CommSend(m_sock, block.data(), static_cast<int>(block.size()), 1), -22);
    // With the buffers full, a send that may not wait gives -5 and one that waited in vain gives
    // -6.
    EXPECT_EQ(CommSend(m_sock, block.data(), 1, 0), -5);
    EXPECT_EQ(CommSend(m_sock, block.data(), 1, 1), -6);
    EXPECT_TRUE(probe.stillOpen());
}

TEST_F(AwnTcpConnection, SendReachesThePeerFramed)
{
    const std::string sent = request("HLA", "NETMAN");
    // 40 + 156 puts 'D' at byte 196 and the length "0003" at 197 to 200, so the telegram ends
    // after 201 + 3 = 204 bytes.
    std::string data = awntest::telegramHeader('S', "03.00", "HLA", "NETMAN") + std::string(156, ' ') + "D0003" + "xyz";
    ASSERT_EQ(CommSend(m_sock, sent.data(), static_cast<int>(sent.size()), 5), 0);
    ASSERT_EQ(CommSend(m_sock, data.data(), static_cast<int>(data.size()), 5), 0);
    ASSERT_TRUE(m_peer.waitForTelegrams(m_conn, 2, kPeerWaitMs));
    EXPECT_EQ(m_peer.telegrams(m_conn), (std::vector<std::string>{sent, data}));
    EXPECT_EQ(CommDisconnect(m_sock), 0);
    EXPECT_TRUE(m_peer.waitForClientClose(m_conn, kPeerWaitMs));
}

TEST_F(AwnTcpConnection, SendToClosedPeerClosesTheSocket)
{
    m_peer.closeConnection(m_conn);
    const vyx::test::DescriptorProbe probe(m_sock);
    usleep(100000);
    std::string bytes(4096, 'x');
    int rc = 0;
    // The first send after the close can still succeed, because TCP only queues the bytes; the
    // peer's reset makes a later one fail. Hence the loop, with a pause for the reset to come
    // back.
    for (int i = 0; i < 10 && rc == 0; ++i) {
        rc = CommSend(m_sock, bytes.data(), static_cast<int>(bytes.size()), 5);
        usleep(20000);
    }
    EXPECT_EQ(rc, -19);
    EXPECT_FALSE(probe.stillOpen());
}

TEST_F(AwnTcpCom, ManyDescriptorsOpenBeforeConnecting)
{
    // A GUI process holds far more than 32 descriptors; waits must still work.
    std::vector<int> spare;
    for (int i = 0; i < 40; ++i)
        spare.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    awntest::NetmanPeer peer;
    ASSERT_TRUE(peer.startDiscovery({"AWN-NETMAN V 6"}));
    int conn = -1;
    ASSERT_EQ(AwnInitCommunication(0, nullptr, 2000, 0), 0);
    ASSERT_TRUE(peer.startListener());
    int sock = CommConnect();
    // Descriptors get the lowest free number, so with 40 more open the socket cannot be below 40.
    ASSERT_GE(sock, 40);
    keepOpen(sock);
    conn = peer.waitForConnection(kPeerWaitMs);
    ASSERT_GE(conn, 0);
    ASSERT_TRUE(peer.send(conn, "PING"));
    char buffer[4];
    EXPECT_EQ(CommReceive(sock, buffer, 4, 2), sock);
    const std::string sent = request("HLA", "NETMAN");
    EXPECT_EQ(CommSend(sock, sent.data(), static_cast<int>(sent.size()), 2), 0);
    EXPECT_TRUE(peer.waitForTelegrams(conn, 1, kPeerWaitMs));
    for (int fd : spare)
        close(fd);
}

TEST_F(AwnTcpCom, ConnectWithoutManager)
{
    ASSERT_EQ(AwnInitCommunication(0, "127.0.0.1", 1000, 0), 0);
    // Nothing listens on the port yet, so the connection is refused.
    EXPECT_EQ(CommConnect(), -9);

    // A manager whose accept queue is full drops the handshake: the connect
    // gives up after its own bound, not the system's minutes-long time-out.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // Lets the bind succeed while closed connections of earlier tests still linger on the port.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(AWN_TCP_PORT);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    keepOpen(listener);
    // Nothing accepts these connections, so they use up the listener's queue. They are
    // non-blocking and their results are ignored, since a connect that gets no answer would
    // otherwise hold the test here.
    for (int i = 0; i < 4; ++i) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(filler, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        keepOpen(filler);
    }
    usleep(100000);
    double waited = secondsOf([] { EXPECT_EQ(CommConnect(), -9); });
    // The bound lies near five seconds and does not follow the 1000 ms given to
    // AwnInitCommunication.
    EXPECT_GE(waited, 4.5);
    EXPECT_LT(waited, 6.5);
}

TEST_F(AwnTcpCom, FrontEndStates)
{
    CommExit();
    EXPECT_EQ(CommGetMode(), -23);
    EXPECT_EQ(CommGetAddress(), nullptr);
    char b[4];
    // Until AwnInitCommunication succeeds in setting a mode, these calls answer -23 whatever their
    // arguments are.
    for (int rc : {CommConnect(), CommDisconnect(3), CommSend(3, b, 1, 1), CommReceive(3, b, 1, 1), CommGetLastError()})
        EXPECT_EQ(rc, -23);

    // Modes 1 and 2 are known but refused with -35, others outside 0 to 2 with -1, and neither
    // sets a mode. A malformed address in mode 0 also gives -1 but leaves the mode at 0, while one
    // of 256 characters is refused before the mode is set.
    struct Case
    {
        int mode;
        std::string address;
        int result;
        int modeAfter;
    } cases[] = {
        {3, "", -1, -23},
        {-1, "", -1, -23},
        {1, "", -35, -23},
        {2, "", -35, -23},
        {0, "10.1.2.3", 0, 0},
        {0, "10.1.2", -1, 0},
        {0, "", -1, 0}, // only NULL asks for discovery
        {0, std::string(256, '1'), -1, -23},
    };
    for (const Case &c : cases) {
        // Clears the mode left by the row before, so modeAfter tells what this call alone did.
        CommExit();
        EXPECT_EQ(AwnInitCommunication(c.mode, c.address.c_str(), 0, 0), c.result) << c.mode << c.address;
        EXPECT_EQ(CommGetMode(), c.modeAfter) << c.mode << c.address;
    }
    ASSERT_EQ(AwnInitCommunication(0, "10.1.2.3", 0, 0), 0);
    EXPECT_STREQ(CommGetAddress(), "10.1.2.3");
    // Null drops the address set just before, and the next connect would have to discover again.
    ASSERT_EQ(AwnInitCommunication(0, nullptr, 0, 0), 0);
    EXPECT_STREQ(CommGetAddress(), "0.0.0.0");
    EXPECT_EQ(AwnGetVersionMajor(), 6);
    EXPECT_EQ(AwnGetVersionMinor(), 0);

    // The library is initialised now, so the arguments count: a negative socket gives -13, a null
    // buffer or negative length -1.
    EXPECT_EQ(CommDisconnect(-1), -13);
    EXPECT_EQ(CommSend(-1, b, 1, 1), -13);
    EXPECT_EQ(CommReceive(-1, b, 1, 1), -13);
    EXPECT_EQ(CommSend(3, nullptr, 1, 1), -1);
    EXPECT_EQ(CommReceive(3, b, -1, 1), -1);
}

} // namespace
