// libQuorix against a real broker on a temporary socket, with raw peers.

#include "quorix.h"
#include "msgcatalogue.h"
#include "quorixpeer.h"

#include "descriptor.h"
#include "temproot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

using namespace quorixtest;

namespace {

// The library's callbacks are plain functions without a context pointer, so what they receive
// reaches the tests through these globals. SetUp empties both lists.
std::vector<Frame> g_messages;
std::vector<std::pair<unsigned, unsigned>> g_status;
// SetUp leaves this one alone: a test sets it before it registers onBuffer. The lambdas capture
// locals of the test by reference, so they are good only while its body runs.
std::function<void(sMsgHeader_t *, const void *)> g_onBuffer;
// Runs inside the message callback, after the message was recorded.
std::function<void(const sMsgHeader_t &)> g_inCallback;

void onMessage(sMsgHeader_t *header, void *payload)
{
    // Header and payload are copied, so the record does not depend on the library's buffer after
    // the callback returns.
    Frame f{*header, {}};
    if (payload)
        f.payload.assign(static_cast<uint8_t *>(payload), static_cast<uint8_t *>(payload) + header->payloadSize);
    // A size-0 message must come with a null payload and vice versa.
    EXPECT_EQ(payload == nullptr, header->payloadSize == 0);
    g_messages.push_back(std::move(f));
    if (g_inCallback)
        g_inCallback(*header);
}

void onStatus(unsigned id, unsigned failed)
{
    g_status.emplace_back(id, failed);
}

void onBuffer(sMsgHeader_t *header, const void *buffer)
{
    g_onBuffer(header, buffer);
}

// A camera frame that names its number in its first word.
std::vector<uint8_t> cameraFrame(uint32_t number)
{
    // The number is both the seed and the first four bytes, so a receiver can read it from the
    // frame and compute the whole frame again for comparison.
    std::vector<uint8_t> frame = pattern(CAMERA_FRAME_SIZE, number);
    std::memcpy(frame.data(), &number, 4);
    return frame;
}

// A broker driven by the test: it accepts one connection, reads what the
// library sends and writes whatever frames the test gives it.
class ScriptedBroker
{
public:
    explicit ScriptedBroker(const std::string &path)
    {
        sockaddr_un addr;
        m_server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Listening from the constructor on lets the library's connect succeed before accept() is
        // called; the connection waits in the queue. One thread can therefore play both sides, in
        // the order connect, then accept.
        if (!quorix::socketAddress(path, addr) || ::bind(m_server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
            || ::listen(m_server, 1) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
    }
    ~ScriptedBroker()
    {
        ::close(m_conn);
        ::close(m_server);
    }
    bool accept()
    {
        m_conn = ::accept4(m_server, nullptr, nullptr, SOCK_CLOEXEC);
        const timeval limit{5, 0};   // a frame that never comes fails the test instead of hanging it
        return m_conn >= 0 && ::setsockopt(m_conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
    }
    void send(uint32_t sync, uint32_t appId, uint32_t msgId, const std::vector<uint8_t> &payload)
    {
        const sMsgHeader_t h = quorix::makeHeader(sync, appId, msgId, uint32_t(payload.size()));
        // writeFrame returns all bytes written: the 28 of the header plus the payload.
        ASSERT_EQ(quorix::writeFrame(m_conn, h, payload.data(), 5000), 28 + payload.size());
    }
    // Reads what the library sent up to its next control frame `opcode`;
    // returns that frame's payload.
    std::vector<uint8_t> awaitControl(uint32_t opcode)
    {
        // Frames before the awaited one, such as subscriptions, are read and dropped. An empty
        // result means the end, the time-out or a frame without payload, so callers check the
        // size.
        for (;;) {
            sMsgHeader_t h;
            if (::recv(m_conn, &h, sizeof h, MSG_WAITALL) != ssize_t(sizeof h))
                return {};
            std::vector<uint8_t> payload(h.payloadSize);
            if (h.payloadSize && ::recv(m_conn, payload.data(), payload.size(), MSG_WAITALL) != ssize_t(payload.size()))
                return {};
            if (h.syncWord == quorix::CONTROL_SYNC && h.appId == opcode)
                return payload;
        }
    }

private:
    int m_server = -1;
    int m_conn = -1;
};

// Gives each test a socket path of its own and hands it to the library through QUORIX_SOCKET. The
// broker is a local of the test body, so it is already gone when TearDown disconnects. As the
// library allows one connection per process, that disconnect is what lets the next test connect.
class LibQuorixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_messages.clear();
        g_status.clear();
        g_inCallback = nullptr;
        ::setenv("QUORIX_SOCKET", m_socket.c_str(), 1);
    }
    void TearDown() override
    {
        Quorix_Disconnect(&m_fd);
        QXBP_FreeBufferPool(0);
        ::unsetenv("QUORIX_SOCKET");
    }

    quorix::BrokerOptions options() const
    {
        quorix::BrokerOptions o;
        o.socketPath = m_socket;
        return o;
    }
    void connect()
    {
        m_fd = Quorix_ConnectToQuorix(onMessage, onStatus);
        // 0 to 2 are the standard streams, and a failed connect gives -1.
        ASSERT_GE(m_fd, 3);
    }
    // Handles incoming data until `done` holds; false after the time-out.
    bool pump(const std::function<bool()> &done, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before reading, so one that already holds returns at once.
        // Polling in slices of 50 ms lets the deadline be checked while nothing arrives.
        while (!done()) {
            pollfd p{m_fd, POLLIN, 0};
            if (std::chrono::steady_clock::now() > end)
                return false;
            // At 0 or below the connection is finished, but the same call may have delivered the
            // last awaited message, so the condition decides.
            if (::poll(&p, 1, 50) == 1 && Quorix_HandleIncomingData() <= 0)
                return done();
        }
        return true;
    }
    // Waits until the broker has handled everything this connection sent:
    // a message to ourselves travels behind it.
    bool libSync()
    {
        static uint32_t token = 0;
        // The token grows across all tests of the process, so each call waits for a pair not used
        // by an earlier one.
        uint32_t pair[2] = {0xFFFF, ++token};
        if (!Quorix_SubscribeToMsgIds(1, &pair))
            return false;
        sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, pair[0], pair[1], 0);
        Quorix_SendMsg(&h, nullptr);
        // The subscription and the message go out behind everything sent earlier on this
        // connection. When the message comes back, the broker has handled all of that,
        // subscriptions and unsubscriptions included.
        const bool ok = pump([&] {
            return !g_messages.empty() && g_messages.back().header.appId == 0xFFFF
                   && g_messages.back().header.msgId == token;
        });
        // Drops whatever else was recorded during the wait, so callers start with an empty list;
        // call this before the messages a test wants to count.
        g_messages.clear();
        return ok;
    }

    vyx::test::TempRoot m_root;
    // Built from m_root, which must therefore be declared before it.
    std::string m_socket = m_root.path() + "/q.sock";
    int m_fd = -1;
};

TEST_F(LibQuorixTest, ConnectGivesOneNonBlockingCloseOnExecDescriptor)
{
    // A failed attempt must leave nothing behind that would make the connect() below fail.
    EXPECT_EQ(Quorix_ConnectToQuorix(onMessage, onStatus), -1);   // no broker yet
    BrokerRunner runner(options());
    connect();
    EXPECT_TRUE(::fcntl(m_fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(::fcntl(m_fd, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(Quorix_ConnectToQuorix(onMessage, onStatus), -1);   // one per process
    // Taken before Disconnect, which sets m_fd to -1 and so loses the number.
    const vyx::test::DescriptorProbe probe(m_fd);
    Quorix_Disconnect(&m_fd);
    EXPECT_EQ(m_fd, -1);
    EXPECT_FALSE(probe.stillOpen());
    // Disconnect frees the single place, so a new connection is possible.
    connect();
}

TEST_F(LibQuorixTest, WithoutQuorixSocketTheDevicePathBelowVyxRootIsUsed)
{
    ::unsetenv("QUORIX_SOCKET");
    // Not options(), which holds the path SetUp exported. The connect succeeds only if the library
    // itself arrives at this path below the root.
    quorix::BrokerOptions o;
    o.socketPath = m_root.file("/run/quorix.sock");
    BrokerRunner runner(o);
    ASSERT_TRUE(runner.listening());
    connect();
}

TEST_F(LibQuorixTest, ASocketPathTooLongForAnAddressIsNamedOnStandardError)
{
    // The 120 letters alone exceed the 107 bytes that fit beside the closing null in a Linux
    // socket address. No broker is needed, and comparing all of standard error shows that exactly
    // one line is written.
    const std::string tooLong = m_root.path() + "/" + std::string(120, 's') + ".sock";
    ::setenv("QUORIX_SOCKET", tooLong.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Quorix_ConnectToQuorix(onMessage, onStatus), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "libQuorix: socket path \"" + tooLong + "\" is " + std::to_string(tooLong.size())
                  + " bytes long; an AF_UNIX socket path holds at most 107\n");
}

TEST_F(LibQuorixTest, ExchangesMessagesWithPeers)
{
    BrokerRunner runner(options());
    connect();
    uint32_t pairs[2][2] = {{48, 7}, {32, 1}};
    ASSERT_EQ(Quorix_SubscribeToMsgIds(2, pairs), 1);
    // Without this wait the peer's messages could reach the broker before the subscription and
    // would be routed to nobody. The peer's own sync below does the same for the other direction.
    ASSERT_TRUE(libSync());
    RawClient peer(m_socket);
    peer.subscribe({{49, 5}, {49, 1}});
    ASSERT_TRUE(peer.sync());

    peer.send(48, 7, pattern(80, 4));
    peer.send(32, 1, {});
    ASSERT_TRUE(pump([] { return g_messages.size() == 2; }));
    EXPECT_EQ(g_messages[0].header.msgId, 7u);
    EXPECT_EQ(g_messages[0].payload, pattern(80, 4));
    EXPECT_EQ(g_messages[1].header.payloadSize, 0u);

    uint32_t value = 2;
    sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, 49, 5, 4);
    // The result counts header and payload: 28 + 4 = 32, and 28 for the empty message below.
    EXPECT_EQ(Quorix_SendMsg(&h, &value), 32);
    sMsgHeader_t empty = quorix::makeHeader(QUORIX_SYNC_WORD, 49, 1, 0);
    EXPECT_EQ(Quorix_SendMsg(&empty, nullptr), 28);
    auto f = peer.receive();
    ASSERT_TRUE(f);
    EXPECT_EQ(std::memcmp(&f->header, &h, 28), 0);
    EXPECT_EQ(f->payload, (std::vector<uint8_t>{2, 0, 0, 0}));
    f = peer.receive();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->header.payloadSize, 0u);

    // Invalid requests never reach the broker.
    sMsgHeader_t badSync = quorix::makeHeader(0x1234, 49, 5, 0);
    sMsgHeader_t missingPayload = quorix::makeHeader(QUORIX_SYNC_WORD, 49, 5, 4);
    sMsgHeader_t tooBig = quorix::makeHeader(QUORIX_SYNC_WORD, 49, 5, quorix::MAX_PAYLOAD + 1);
    // Each request breaks one rule: a wrong sync word, a size of 4 without a payload, one byte too
    // many. The last gets a valid pointer so that only its size can be the cause; as value has
    // just 4 bytes, the refusal must come before the payload is read.
    for (sMsgHeader_t *bad : {&badSync, &missingPayload, &tooBig})
        EXPECT_EQ(Quorix_SendMsg(bad, bad == &tooBig ? &value : nullptr), -1);
    EXPECT_EQ(Quorix_SendMsg(nullptr, nullptr), -1);
    EXPECT_EQ(Quorix_SubscribeToMsgIds(0, pairs), 0);
    EXPECT_EQ(Quorix_SubscribeToMsgIds(1, nullptr), 0);
    // Frames that come before the PONG are kept for receive(), so one that slipped through would
    // show up in the next line.
    EXPECT_TRUE(peer.sync());
    EXPECT_FALSE(peer.receive(100));
}

// The library holds no lock while it calls back: a callback answers at once.
TEST_F(LibQuorixTest, CallbackMaySendAndSubscribe)
{
    BrokerRunner runner(options());
    connect();
    uint32_t request[2] = {32, 16};
    ASSERT_EQ(Quorix_SubscribeToMsgIds(1, &request), 1);
    ASSERT_TRUE(libSync());
    RawClient peer(m_socket);
    peer.subscribe({{32, 9}});
    ASSERT_TRUE(peer.sync());
    int sent = 0, subscribed = 0;
    // Answers only message 16, so other messages reaching the callback cause no sending. The
    // results are stored and checked outside, after the callback has returned.
    g_inCallback = [&](const sMsgHeader_t &h) {
        if (h.msgId != 16)
            return;
        int32_t id = 4711;
        sMsgHeader_t answer = quorix::makeHeader(QUORIX_SYNC_WORD, 32, 9, 4);
        sent = Quorix_SendMsg(&answer, &id);
        uint32_t more[2] = {32, 17};
        subscribed = Quorix_SubscribeToMsgIds(1, &more);
    };
    peer.send(32, 16, {});
    // Success gives 32 and failure -1, so either ends the wait. The condition is looked at only
    // between library calls, by which time subscribed is set as well.
    ASSERT_TRUE(pump([&] { return sent != 0; }));
    EXPECT_EQ(sent, 32);
    EXPECT_EQ(subscribed, 1);
    auto f = peer.receive();
    ASSERT_TRUE(f);
    // 4711 is 0x1267, lowest byte first on the wire.
    EXPECT_EQ(f->payload, (std::vector<uint8_t>{0x67, 0x12, 0, 0}));
}

TEST_F(LibQuorixTest, OneCallDispatchesEveryCompleteMessage)
{
    BrokerRunner runner(options());
    connect();
    uint32_t pair[2] = {1, 2};
    ASSERT_EQ(Quorix_SubscribeToMsgIds(1, &pair), 1);
    ASSERT_TRUE(libSync());
    RawClient peer(m_socket);
    // Sizes 0 to 199, the first message being empty: 200 * 28 + 19900 = 25500 bytes that must all
    // be waiting before the one call below.
    for (uint32_t i = 0; i < 200; ++i)
        peer.send(1, 2, pattern(i, i));
    ASSERT_TRUE(peer.sync());
    ::usleep(100 * 1000);   // the broker writes our copies right after the PONG

    pollfd p{m_fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    // Called once and not through pump, which would hide a library that needs several calls. A
    // message left in the socket would show in the poll at the end.
    EXPECT_GT(Quorix_HandleIncomingData(), 0);
    ASSERT_EQ(g_messages.size(), 200u);
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(g_messages[i].payload, pattern(i, i));
    EXPECT_EQ(::poll(&p, 1, 0), 0);   // nothing left behind in the socket
}

TEST_F(LibQuorixTest, ConcurrentSendersNeverInterleaveFrames)
{
    BrokerRunner runner(options());
    connect();
    RawClient peer(m_socket);
    // The message id is the number of the sending thread, so the receiver can tell the eight
    // streams apart.
    peer.subscribe({{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}});
    ASSERT_TRUE(peer.sync());

    constexpr uint32_t perThread = 150;
    // Up to far beyond the socket buffer, so writes are partial, but below the
    // size the broker drops first for a reader that falls behind.
    const auto size = [](uint32_t i, uint32_t t) { return (i * 7919 + t * 104729) % 60000; };
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures, size] {
            for (uint32_t i = 0; i < perThread; ++i) {
                // Messages per thread stay below 1000, so t * 1000 + i is a different seed for
                // each message. The index goes in front of the pattern, which keeps even the
                // shortest payload at 4 bytes.
                std::vector<uint8_t> payload = pattern(size(i, t), t * 1000 + i);
                payload.insert(payload.begin(), reinterpret_cast<uint8_t *>(&i), reinterpret_cast<uint8_t *>(&i) + 4);
                sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, 2, t, uint32_t(payload.size()));
                if (Quorix_SendMsg(&h, payload.data()) != int(28 + payload.size()))
                    ++failures;
            }
        });
    }
    // An entry starts at 0 when first used. Threads may mix in any order, but each thread's own
    // messages must arrive as 0, 1, 2 and so on.
    std::map<uint32_t, uint32_t> next;
    size_t received = 0;
    std::string fault;
    // Reads while the threads still send. A fault is only noted: leaving the test through an
    // ASSERT would destroy threads that are not joined, and that ends the program.
    for (; received < 8 * perThread && fault.empty(); ++received) {
        auto f = peer.receive();
        if (!f) {
            fault = "frame missing";
            break;
        }
        const uint32_t t = f->header.msgId;
        uint32_t i;
        std::memcpy(&i, f->payload.data(), 4);
        f->payload.erase(f->payload.begin(), f->payload.begin() + 4);
        if (i != next[t]++ || f->payload != pattern(size(i, t), t * 1000 + i))
            fault = "thread " + std::to_string(t) + " message " + std::to_string(i) + " wrong";
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(fault, "");
    EXPECT_EQ(received, 8 * perThread);
    EXPECT_EQ(failures, 0);
}

TEST_F(LibQuorixTest, BufferPoolFramesStayIntactUntilLaterFramesArrive)
{
    BrokerRunner runner(options());
    connect();
    // Keeps the pointers, not copies: the frames must still be intact in the library's own
    // buffers. At the fifth delivery, for example, frames 3 and 4 are compared once more.
    std::vector<std::pair<const void *, uint32_t>> delivered;
    g_onBuffer = [&](sMsgHeader_t *h, const void *buffer) {
        ASSERT_EQ(h->payloadSize, CAMERA_FRAME_SIZE);
        // Earlier frames of the stream still hold their bytes.
        for (size_t k = delivered.size() >= 2 ? delivered.size() - 2 : 0; k < delivered.size(); ++k)
            ASSERT_EQ(std::memcmp(delivered[k].first, cameraFrame(delivered[k].second).data(), CAMERA_FRAME_SIZE), 0)
                << k;
        uint32_t seed;
        std::memcpy(&seed, buffer, 4);
        delivered.emplace_back(buffer, seed);
    };
    ASSERT_EQ(QXBP_RegisterCallback(onBuffer, APP_ID_GUI), 1);
    uint32_t raw[2] = {33, 2};
    // Which function subscribes a pair decides its callback: 33/2 goes to onBuffer through this
    // call, while 48/7 below goes to onMessage.
    ASSERT_EQ(QXBP_SubscribeToMsgIds(1, &raw), 1);
    uint32_t other[2] = {48, 7};
    ASSERT_EQ(Quorix_SubscribeToMsgIds(1, &other), 1);
    ASSERT_TRUE(libSync());

    RawClient camera(m_socket);
    for (uint32_t i = 1; i <= 6; ++i)
        camera.send(33, 2, cameraFrame(i));
    camera.send(48, 7, {1});   // ordinary messages still go to the message callback
    ASSERT_TRUE(pump([&] { return delivered.size() == 6 && g_messages.size() == 1; }));
    for (size_t k = 0; k < delivered.size(); ++k)
        EXPECT_EQ(delivered[k].second, k + 1);
    g_messages.clear();

    // Once the broker has confirmed the unsubscription the pair is no pool
    // pair any more: subscribed as an ordinary pair, it reaches the message
    // callback.
    ASSERT_EQ(Quorix_Unsubscribe(1, &raw), 1);
    ASSERT_TRUE(libSync());
    camera.send(33, 2, {7});   // routed to nobody
    // The {7} must be routed before the pair is subscribed again, or it could still be delivered
    // and upset the count below.
    ASSERT_TRUE(camera.sync());
    ASSERT_EQ(Quorix_SubscribeToMsgIds(1, &raw), 1);
    ASSERT_TRUE(libSync());
    camera.send(33, 2, {8});
    camera.send(48, 7, {2});
    ASSERT_TRUE(pump([&] { return g_messages.size() == 2; }));
    EXPECT_EQ(g_messages[0].payload, std::vector<uint8_t>{8});
    EXPECT_EQ(g_messages[1].payload, std::vector<uint8_t>{2});
    // The {8} came as a message only, so the pool's list has not grown.
    EXPECT_EQ(delivered.size(), 6u);
}

// Switching the image provider: frames the broker routed before it handled
// the unsubscription are still pool frames, never copied as messages.
TEST_F(LibQuorixTest, FramesInFlightAcrossAnUnsubscriptionReachTheBufferCallback)
{
    BrokerRunner runner(options());
    connect();
    std::vector<uint32_t> delivered;
    g_onBuffer = [&](sMsgHeader_t *h, const void *buffer) {
        EXPECT_EQ(h->payloadSize, CAMERA_FRAME_SIZE);
        uint32_t number;
        std::memcpy(&number, buffer, 4);
        delivered.push_back(number);
    };
    ASSERT_EQ(QXBP_RegisterCallback(onBuffer, APP_ID_GUI), 1);
    uint32_t processed[2] = {48, 18};
    ASSERT_EQ(QXBP_SubscribeToMsgIds(1, &processed), 1);
    ASSERT_TRUE(libSync());

    RawClient imageProcessing(m_socket);
    imageProcessing.send(48, 18, cameraFrame(1));
    imageProcessing.send(48, 18, cameraFrame(2));
    // The broker has routed both frames, but this side has read nothing since, so they are still
    // unread when the unsubscription goes out.
    ASSERT_TRUE(imageProcessing.sync());   // both are on their way to us
    ASSERT_EQ(Quorix_Unsubscribe(1, &processed), 1);
    EXPECT_TRUE(pump([&] { return delivered.size() == 2; }, 2000));
    EXPECT_EQ(delivered, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(g_messages.empty());

    ASSERT_TRUE(libSync());
    imageProcessing.send(48, 18, cameraFrame(3));
    // Frame 3 has been routed by now, so had it been meant for us, it would come ahead of the
    // message the next libSync waits for.
    ASSERT_TRUE(imageProcessing.sync());
    ASSERT_TRUE(libSync());
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_TRUE(g_messages.empty());
}

// After the broker's confirmation, a frame that still comes of the pair is
// dropped: it was never asked for as an ordinary message.
TEST_F(LibQuorixTest, WhatComesOfAPoolPairAfterItsConfirmedUnsubscriptionIsDropped)
{
    // Played by hand because the test needs a frame of the pair after the confirmation, and the
    // exact order of the three.
    ScriptedBroker broker(m_socket);
    connect();
    ASSERT_TRUE(broker.accept());
    std::vector<uint8_t> buffers;
    g_onBuffer = [&](sMsgHeader_t *, const void *buffer) { buffers.push_back(*static_cast<const uint8_t *>(buffer)); };
    ASSERT_EQ(QXBP_RegisterCallback(onBuffer, APP_ID_GUI), 1);
    uint32_t raw[2] = {33, 2};
    ASSERT_EQ(QXBP_SubscribeToMsgIds(1, &raw), 1);
    ASSERT_EQ(Quorix_Unsubscribe(1, &raw), 1);
    // The library sends a PING with its unsubscription; the PONG that returns this token is the
    // confirmation. awaitControl skips the subscription frames before it.
    const std::vector<uint8_t> token = broker.awaitControl(quorix::OP_PING);
    ASSERT_EQ(token.size(), 4u);

    broker.send(QUORIX_SYNC_WORD, 33, 2, {1});                // in flight: still the pool's
    broker.send(quorix::CONTROL_SYNC, quorix::OP_PONG, 0, token);
    broker.send(QUORIX_SYNC_WORD, 33, 2, {2});                // after the confirmation
    // Marks the end: once it has arrived, the frames before it have been handled. It is delivered
    // although this test did not subscribe to 48/7, so only the former pool pair is held back.
    broker.send(QUORIX_SYNC_WORD, 48, 7, {3});
    ASSERT_TRUE(pump([] { return g_messages.size() == 1; }));
    EXPECT_EQ(buffers, std::vector<uint8_t>{1});
    EXPECT_EQ(g_messages[0].payload, std::vector<uint8_t>{3});

    // Subscribed again, the pair is delivered again.
    ASSERT_EQ(Quorix_SubscribeToMsgIds(1, &raw), 1);
    broker.send(QUORIX_SYNC_WORD, 33, 2, {4});
    ASSERT_TRUE(pump([] { return g_messages.size() == 2; }));
    EXPECT_EQ(g_messages[1].payload, std::vector<uint8_t>{4});
}

TEST_F(LibQuorixTest, BrokerGoneLeavesADeadConnectionUntilDisconnect)
{
    {
        // The scope ends the broker right after the connection is made.
        BrokerRunner runner(options());
        connect();
    }
    pollfd p{m_fd, POLLIN, 0};
    // The closed connection counts as readable, which is how a program waiting in poll learns of
    // it.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(Quorix_HandleIncomingData(), 0);
    EXPECT_EQ(Quorix_HandleIncomingData(), 0);
    uint32_t pair[2] = {1, 1};
    EXPECT_EQ(Quorix_SubscribeToMsgIds(1, &pair), 0);
    EXPECT_EQ(Quorix_Unsubscribe(1, &pair), 0);
    sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, 49, 3, 0);
    EXPECT_EQ(Quorix_SendMsg(&h, nullptr), -1);
    // Only the failed send reports a status, with its message id 3 and failed = 1; the refused
    // subscription calls just return 0.
    EXPECT_EQ(g_status, (std::vector<std::pair<unsigned, unsigned>>{{3, 1}}));
    const vyx::test::DescriptorProbe probe(m_fd);
    // While the descriptor stays open its number cannot be given to another file, so a program
    // still polling it does not watch a stranger's.
    EXPECT_TRUE(probe.stillOpen());   // still ours until Disconnect
    Quorix_Disconnect(&m_fd);
    EXPECT_EQ(m_fd, -1);
    EXPECT_FALSE(probe.stillOpen());
}

TEST_F(LibQuorixTest, ProtocolErrorIsReportedOnceThenTheConnectionIsDead)
{
    // A server that answers with garbage after one good frame.
    ScriptedBroker broker(m_socket);
    connect();
    ASSERT_TRUE(broker.accept());
    broker.send(QUORIX_SYNC_WORD, 5, 5, {});
    // The header is well formed except for its sync word, so that alone must make the library give
    // up.
    broker.send(0xDEADBEEF, 5, 5, {});

    pollfd p{m_fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_LT(Quorix_HandleIncomingData(), 0);
    EXPECT_EQ(g_messages.size(), 1u);   // the frame before the garbage was delivered
    // The negative result comes once; from then on the connection behaves like one whose broker
    // has gone.
    EXPECT_EQ(Quorix_HandleIncomingData(), 0);
    sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, 49, 3, 0);
    EXPECT_EQ(Quorix_SendMsg(&h, nullptr), -1);
    uint32_t pair[2] = {1, 1};
    EXPECT_EQ(Quorix_SubscribeToMsgIds(1, &pair), 0);
}

} // namespace
