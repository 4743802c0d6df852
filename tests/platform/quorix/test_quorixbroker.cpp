// The broker through raw protocol clients on a temporary socket.

#include "quorixpeer.h"

#include "logcapture.h"
#include "temproot.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

using namespace quorixtest;
using vyx::test::LogCapture;

namespace {

// The tests start a broker on a socket under a temporary root and talk to it through raw clients.
// A frame goes from a sender's connection into the broker and out to the subscribers of its
// (appId, msgId) pair. Connections have no order between each other, so a test calls sync() on one
// client before another client relies on its requests. The remaining tests cover starting,
// refusing to start and running out of descriptors, where the broker itself is called or forked.
class BrokerTest : public ::testing::Test
{
protected:
    // The log capture is static, so lines left by an earlier test would upset the checks that
    // count or search lines.
    void SetUp() override { LogCapture::clear(); }

    // Returned by value: a test may change limits, trace or path without touching the others.
    quorix::BrokerOptions options() const
    {
        quorix::BrokerOptions o;
        o.socketPath = m_socket;
        return o;
    }
    // A connected client whose earlier requests the broker has handled.
    std::unique_ptr<RawClient> client(const std::vector<std::pair<uint32_t, uint32_t>> &subs = {})
    {
        // Without the final sync() a frame from another connection could overtake the subscription
        // and be dropped.
        auto c = std::make_unique<RawClient>(m_socket);
        EXPECT_TRUE(c->connected());
        if (!subs.empty())
            c->subscribe(subs);
        EXPECT_TRUE(c->sync());
        return c;
    }

    vyx::test::TempRoot m_root;
    // Built from m_root, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string m_socket = m_root.path() + "/run/q.sock";
};

TEST_F(BrokerTest, RoutesToEverySubscriberOfThePairOnly)
{
    BrokerRunner runner(options());
    ASSERT_TRUE(runner.listening());
    auto a = client({{48, 7}});
    auto b = client({{48, 7}, {32, 1}});
    auto c = client({{48, 7}});
    auto sender = client({{48, 7}});   // subscribed to its own pair
    auto other = client({{48, 4}});

    sender->send(48, 7, pattern(80, 1));
    sender->send(32, 1, {});            // zero-size payload
    sender->send(99, 99, {1, 2, 3});    // nobody subscribed: dropped
    // Once this returns, the three frames sent before it on the same connection have been handled.
    ASSERT_TRUE(sender->sync());

    for (RawClient *r : {a.get(), b.get(), c.get(), sender.get()}) {
        auto f = r->receive();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->header.syncWord, QUORIX_SYNC_WORD);
        EXPECT_EQ(f->header.appId, 48u);
        EXPECT_EQ(f->header.msgId, 7u);
        EXPECT_EQ(f->payload, pattern(80, 1));
    }
    auto zero = b->receive();
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->header.msgId, 1u);
    EXPECT_EQ(zero->header.payloadSize, 0u);
    // (48, 4) shares the appId with the frame sent but not the msgId, so this fails if routing
    // looks at the appId alone.
    EXPECT_FALSE(other->receive(100));
    // Neither a second copy nor the (32, 1) frame may reach a.
    EXPECT_FALSE(a->receive(100));

    // Unsubscribed: b gets nothing more of (48, 7), a still does.
    b->subscribe({{48, 7}}, false);
    // The unsubscription and the next frame use different connections; without this sync the frame
    // could be routed first.
    ASSERT_TRUE(b->sync());
    sender->send(48, 7, {9});
    // Receiving on a first proves that the frame was routed, so the silence on b is not just a
    // frame still on its way.
    ASSERT_TRUE(a->receive());
    EXPECT_FALSE(b->receive(100));
}

TEST_F(BrokerTest, TraceNamesEveryRoutedFrame)
{
    quorix::BrokerOptions o = options();
    o.trace = true;
    o.traceOut = std::tmpfile();
    ASSERT_NE(o.traceOut, nullptr);
    {
        // The inner scope ends the clients and the broker before the file is rewound, so nothing
        // writes to it while it is read.
        BrokerRunner runner(o);
        auto a = client({{48, 7}});
        auto b = client({{48, 7}});
        auto camera = std::make_unique<RawClient>(m_socket, "camera");
        camera->send(48, 7, pattern(80, 1));
        camera->send(33, 2, {});
        ASSERT_TRUE(camera->sync());
    }
    std::rewind(o.traceOut);
    std::string text(4096, '\0');
    // The buffer is cut to the bytes read, since regex_match has to cover the whole text.
    text.resize(std::fread(text.data(), 1, text.size(), o.traceOut));
    std::fclose(o.traceOut);
    // The clients live in this process, so the peer's pid in the trace is our own.
    const std::string pid = std::to_string(::getpid());
    // The whole text must match, so the subscriptions and the sync may not add lines, while a
    // frame without subscribers still gets one with receivers 0.
    const std::regex line("\\d\\d:\\d\\d:\\d\\d\\.\\d{6} camera\\[" + pid + "\\] app 48 msg 7 size 80 receivers 2\n"
                          "\\d\\d:\\d\\d:\\d\\d\\.\\d{6} camera\\[" + pid + "\\] app 33 msg 2 size 0 receivers 0\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(BrokerTest, KeepsOrderAndSubscriptionTakesEffectBeforeLaterFrames)
{
    BrokerRunner runner(options());
    auto receiver = client();
    auto sender = client();
    // The sender does not read while it sends: stay below the queue limit.
    // SUB and the first frame travel on one connection: FIFO makes it arrive.
    sender->subscribe({{1, 1}});
    receiver->subscribe({{1, 1}});
    ASSERT_TRUE(receiver->sync());
    for (uint32_t i = 0; i < 500; ++i) {
        // Every tenth payload has 70000 bytes, the others i % 100: i = 7 gives 7, i = 110 gives
        // 70000. With trailers and headers this makes about 3.5 MB for each of the two receivers.
        std::vector<uint8_t> payload = pattern(i % 10 == 0 ? 70000 : i % 100, i);
        payload.resize(payload.size() + 4);
        // The sequence number goes in the last four bytes, at an offset that need not be aligned,
        // hence memcpy.
        std::memcpy(payload.data() + payload.size() - 4, &i, 4);
        sender->send(1, 1, payload);
    }
    for (RawClient *r : {receiver.get(), sender.get()}) {
        for (uint32_t i = 0; i < 500; ++i) {
            auto f = r->receive();
            ASSERT_TRUE(f) << i;
            uint32_t seq;
            std::memcpy(&seq, f->payload.data() + f->payload.size() - 4, 4);
            // Checked before the pattern, so that a lost or swapped frame shows up as a wrong
            // number rather than as damaged bytes.
            ASSERT_EQ(seq, i);
            f->payload.resize(f->payload.size() - 4);
            ASSERT_EQ(f->payload, pattern(i % 10 == 0 ? 70000 : i % 100, i));
        }
    }
}

TEST_F(BrokerTest, FrameSplitAcrossManyWritesArrivesWhole)
{
    BrokerRunner runner(options());
    auto receiver = client({{5, 5}});
    auto sender = client();
    const std::vector<uint8_t> payload = pattern(300, 7);
    const sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, 5, 5, 300);
    // The header is sent as its 28 raw bytes in memory.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t *>(&h), reinterpret_cast<const uint8_t *>(&h) + 28);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // 328 bytes in steps of 5 make 66 writes, the last of 3 bytes. The sixth write holds the last
    // 3 header bytes and the first 2 of the payload, so the border falls inside a write. The pause
    // gives the broker a chance to read the pieces separately.
    for (size_t i = 0; i < bytes.size(); i += 5) {
        sender->sendRaw(bytes.data() + i, std::min<size_t>(5, bytes.size() - i));
        ::usleep(200);
    }
    auto f = receiver->receive();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, payload);
}

TEST_F(BrokerTest, TwentyClientsAtOnce)
{
    BrokerRunner runner(options());
    std::vector<std::unique_ptr<RawClient>> clients;
    for (uint32_t i = 0; i < 20; ++i)
        clients.push_back(client({{7, i}}));
    // Each sends to the next one around the ring.
    for (uint32_t i = 0; i < 20; ++i)
        clients[i]->send(7, (i + 1) % 20, pattern(100 + i, i));
    for (uint32_t i = 0; i < 20; ++i) {
        auto f = clients[i]->receive();
        ASSERT_TRUE(f) << i;
        // The sender is the previous client in the ring; adding 19 instead of subtracting 1 keeps
        // the unsigned value from wrapping. Client 0 gets its frame from client 19, with 119
        // bytes.
        const uint32_t from = (i + 19) % 20;
        EXPECT_EQ(f->payload, pattern(100 + from, from));
    }
    EXPECT_EQ(runner.broker().stats().connections, 20u);
}

TEST_F(BrokerTest, ClientKilledInTheMiddleOfAFrameLosesOnlyThatFrame)
{
    BrokerRunner runner(options());
    auto receiver = client({{3, 3}});
    {
        auto dying = client({{3, 3}});
        // The header promises 1000 bytes, but 400 follow before the connection closes.
        const sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, 3, 3, 1000);
        dying->sendRaw(&h, sizeof h);
        dying->sendRaw(pattern(400, 1).data(), 400);
    }   // closed with 600 bytes missing
    auto sender = client();
    // Sent on a new connection: its bytes must not be taken for the missing rest of the broken
    // frame.
    sender->send(3, 3, {42});
    auto f = receiver->receive();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, std::vector<uint8_t>{42});
    // The broken frame must not turn up later either, whether cut short or padded.
    EXPECT_FALSE(receiver->receive(100));
}

TEST_F(BrokerTest, ProtocolErrorsCloseOnlyTheOffendingConnection)
{
    struct Case
    {
        const char *name;
        sMsgHeader_t header;
        const char *logged;
    };
    // The two size cases show that the limit holds for control frames as well as for data. An
    // empty payload has no room for the count of a subscription list, so size 0 makes it
    // malformed.
    const Case cases[] = {
        {"wrong sync", quorix::makeHeader(0x12345678, 1, 1, 0), "wrong sync word 0x12345678"},
        {"oversize", quorix::makeHeader(QUORIX_SYNC_WORD, 1, 1, quorix::MAX_PAYLOAD + 1), "exceeds the limit"},
        {"oversize control", quorix::makeHeader(quorix::CONTROL_SYNC, quorix::OP_SUB, 0, 0xFFFFFFFF), "exceeds the limit"},
        {"unknown opcode", quorix::makeHeader(quorix::CONTROL_SYNC, 77, 0, 0), "unknown control opcode 77"},
        {"bad subscription list", quorix::makeHeader(quorix::CONTROL_SYNC, quorix::OP_SUB, 0, 0), "malformed subscription list"},
    };
    BrokerRunner runner(options());
    auto good = client({{1, 1}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::clear();
        // It subscribes to the same pair as the good client, so the broker also has to cope with a
        // subscriber of that pair going away.
        auto bad = client({{1, 1}});
        // No payload follows, even where the header announces one: the broker must refuse an
        // oversize frame from its header, without waiting for the data.
        bad->sendRaw(&c.header, sizeof c.header);
        EXPECT_TRUE(bad->closedByBroker());
        // One error gives exactly one line, and it has to be logged by the time the client sees
        // the close.
        ASSERT_EQ(LogCapture::lines().size(), 1u);
        EXPECT_TRUE(LogCapture::contains(c.logged)) << LogCapture::lines()[0];

        auto sender = client();
        sender->send(1, 1, {1});
        EXPECT_TRUE(good->receive());
    }
}

TEST_F(BrokerTest, StalledSubscriberStaysBoundedAndOthersKeepReceiving)
{
    quorix::BrokerOptions o = options();
    // Small limits let a few megabytes reach both stages: large frames are dropped first, and the
    // client is disconnected later.
    o.softQueueLimit = 2u * 1024 * 1024;
    o.hardQueueLimit = 4u * 1024 * 1024;
    BrokerRunner runner(o);
    auto stalled = client({{33, 2}, {34, 2}});   // never reads
    auto reader = client({{34, 2}});
    auto camera = client();
    const std::vector<uint8_t> frame = pattern(921616, 3);
    // The 40 large frames come to about 36.9 MB, far above the hard limit of 4 MiB, so the stalled
    // client can stay connected only if frames are dropped.
    for (uint32_t i = 0; i < 40; ++i) {
        camera->send(33, 2, frame);
        camera->send(34, 2, pattern(20, i));
        // The small frame follows the large one on the same connection, so its arrival shows that
        // the broker got past the large one. It also keeps the reader's own queue short.
        auto f = reader->receive();
        ASSERT_TRUE(f) << i;
        EXPECT_EQ(f->payload, pattern(20, i));
    }
    // The loop below polls this reference, so it relies on following the broker's running
    // counters.
    const quorix::BrokerStats &stats = runner.broker().stats();
    EXPECT_GT(stats.droppedFrames, 0u);
    EXPECT_LE(stats.peakQueuedBytes, o.hardQueueLimit);
    EXPECT_EQ(stats.slowDisconnects, 0u);

    // Small frames are never dropped: past the hard limit the client goes.
    const std::vector<uint8_t> small = pattern(60000, 1);
    // 100 frames of 60000 bytes make 6 MB, more than the hard limit even if the queue were empty
    // at the start. The loop stops as soon as the disconnect is counted.
    for (int i = 0; i < 100 && stats.slowDisconnects == 0; ++i) {
        camera->send(34, 2, small);
        // The reader must take each frame, or it would fall behind as well and spoil the count of
        // one.
        ASSERT_TRUE(reader->receive());
    }
    EXPECT_EQ(stats.slowDisconnects, 1u);
    EXPECT_TRUE(LogCapture::contains("does not read"));
    EXPECT_TRUE(stalled->closedByBroker());
    // The pair must still be routed after one of its subscribers was thrown out.
    camera->send(34, 2, {5});
    EXPECT_TRUE(reader->receive());
}

// CPU time (user and system) that process `pid` has used, in clock ticks.
long cpuTicks(pid_t pid)
{
    // The search is for the last ')', because the name may itself contain one; adding 2 skips it
    // and the blank. For "12 (a) b) S 1" the stream starts at "S".
    const std::string stat = vyx::test::readFile("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command name, which may hold blanks: state is
    // field 3, utime and stime are fields 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        else if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

// A client waits in the backlog of a broker that has no descriptor left for
// it: the broker must rest, not spin on its readable listening socket, and
// take the client once descriptors are back.
TEST_F(BrokerTest, OutOfDescriptorsTheBrokerWaitsInsteadOfSpinning)
{
    rlimit limit;
    // Saved for two uses: the child keeps its hard limit, and the parent restores the full value
    // later.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // A separate process keeps the lowered limit away from the test itself and lets the broker's
    // CPU time be measured alone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path here, so it neither runs the fixture's
    // destructors on the parent's temporary root nor returns into the test framework.
    if (child == 0) {
        quorix::Broker broker(options());
        if (!broker.listen())
            ::_exit(1);
        // Every number below the lowest free one is taken: a limit there
        // leaves none for a connection.
        const int lowestFree = ::eventfd(0, 0);
        ::close(lowestFree);
        // The limit is one above the highest number allowed: if 9 is the lowest free descriptor, 0
        // to 8 are taken and a limit of 9 refuses the next one. The hard limit stays, so the soft
        // one can be raised again.
        const rlimit none{rlim_t(lowestFree), limit.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0)
            ::_exit(1);
        broker.run();
        ::_exit(0);
    }
    // A failed ASSERT returns early; the destructor still ends the child and collects it.
    struct Reaper
    {
        pid_t pid;
        ~Reaper()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{child};

    std::unique_ptr<RawClient> waiting;
    // The child may not be listening yet, so connecting is retried for about 5 seconds. The
    // connection succeeds from the backlog, before the broker accepts it.
    for (int i = 0; i < 500 && !(waiting && waiting->connected()); ++i) {
        if (i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        waiting = std::make_unique<RawClient>(m_socket);
    }
    ASSERT_TRUE(waiting->connected());
    // Leaves the start-up work out of the measurement.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = cpuTicks(child);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // With 100 ticks per second the bound is 20; a spinning broker would use close to 100.
    EXPECT_LT(cpuTicks(child) - before, ::sysconf(_SC_CLK_TCK) / 5);   // under 0.2 s of CPU in 1 s

    // No further client connects after this, so the broker has to come back to the waiting one by
    // itself.
    ASSERT_EQ(::prlimit(child, RLIMIT_NOFILE, &limit, nullptr), 0);
    EXPECT_TRUE(waiting->sync());
}

TEST_F(BrokerTest, StartReplacesAStaleSocketButRefusesALiveBrokerOrAFile)
{
    {
        BrokerRunner first(options());
        ASSERT_TRUE(first.listening());
        // Same path as the first, which is still running.
        quorix::Broker second(options());
        EXPECT_FALSE(second.listen());
        EXPECT_NE(second.error().find("already answers"), std::string::npos) << second.error();
        EXPECT_TRUE(client()->connected());   // the first one still serves
    }
    EXPECT_EQ(::access(m_socket.c_str(), F_OK), -1);   // a clean stop removes it

    // The socket file of a broker that was killed: bound, nobody listening.
    const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr;
    ASSERT_TRUE(quorix::socketAddress(m_socket, addr));
    // bind creates the socket file, and closing the descriptor does not remove it, so the path
    // stays behind as after a kill.
    ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(dead);
    {
        BrokerRunner restarted(options());
        EXPECT_TRUE(restarted.listening()) << restarted.broker().error();
        EXPECT_TRUE(client()->connected());
    }

    // The restarted broker has removed its socket by now, so this creates a plain file. The
    // temporary stream closes at the end of the statement, which puts the text on disk before
    // listen() looks at it.
    std::ofstream(m_socket) << "not a socket";
    quorix::Broker onFile(options());
    EXPECT_FALSE(onFile.listen());
    EXPECT_NE(onFile.error().find("is not a socket"), std::string::npos);
    // A refusal must leave the file as it was, neither removed nor emptied.
    EXPECT_EQ(vyx::test::readFile(m_socket), "not a socket");
}

// 107 bytes fit an AF_UNIX address, 108 do not; the refusal names the path
// and the limit.
TEST_F(BrokerTest, ASocketPathLongerThanAnAddressHoldsIsRefusedByName)
{
    const std::string folder = m_root.path() + "/";
    quorix::BrokerOptions o = options();
    // Pads the path to exactly 107 bytes: a folder of 20 gives 87 letters. The folder must be
    // shorter than 107, or the unsigned count would wrap.
    o.socketPath = folder + std::string(107 - folder.size(), 's');
    {
        BrokerRunner fits(o);
        EXPECT_TRUE(fits.listening()) << fits.broker().error();
    }
    // One byte more, 108, is the shortest path that has to be refused.
    o.socketPath += "s";
    quorix::Broker tooLong(o);
    EXPECT_FALSE(tooLong.listen());
    EXPECT_EQ(tooLong.error(),
              "socket path \"" + o.socketPath + "\" is 108 bytes long; an AF_UNIX socket path holds at most 107");
}

} // namespace
