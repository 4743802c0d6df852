// Camera frames through the broker against the same bytes over a plain
// socketpair, and the round trip of a small message (PING/PONG).

#include "broker.h"
#include "msgcatalogue.h"
#include "quorix.h"
#include "quorixwire.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Frames in flight at most, like a camera that waits for its consumer.
constexpr uint64_t WINDOW = 4;
// Each round sends this many frames through the broker and then the same number over the
// socketpair.
constexpr int FRAMES_PER_ROUND = 40;

// Guards g_received, which both measured paths share. The counter is not reset between rounds, so
// a sender works from the value it read before its first frame.
std::mutex g_mutex;
std::condition_variable g_arrived;
uint64_t g_received = 0;

// Runs on the subscriber's thread for broker frames and on the direct reader's thread for
// socketpair frames. The latter passes null for both arguments, so neither may be dereferenced
// here.
void onFrame(sMsgHeader_t *, const void *)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_received;
    g_arrived.notify_one();
}

void onMessage(sMsgHeader_t *, void *) {}

uint64_t received()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_received;
}

// `count` is an absolute value of g_received, not a number of further frames. If it is already
// reached, the call returns at once.
void waitFor(uint64_t count)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    g_arrived.wait(lock, [count] { return g_received >= count; });
}

class BrokerSetup
{
public:
    BrokerSetup()
        : m_path("/tmp/bench-quorix-" + std::to_string(::getpid()) + ".sock"),
          m_broker(quorix::BrokerOptions{m_path})
    {
        // Listening starts before the thread does, so clients created after this constructor need
        // not wait for the thread to be scheduled.
        m_broker.listen();
        m_thread = std::thread([this] { m_broker.run(); });
        ::setenv("QUORIX_SOCKET", m_path.c_str(), 1);
    }
    ~BrokerSetup()
    {
        m_broker.stop();
        m_thread.join();
    }
    // A blocking raw connection, as a device service would have.
    int connectRaw() const
    {
        const int fd = quorix::connectSocket(m_path);
        quorix::enlargeSendBuffer(fd);   // as libQuorix does
        return fd;
    }

private:
    // Must stay declared before m_broker, whose initialiser reads it.
    std::string m_path;
    quorix::Broker m_broker;
    std::thread m_thread;
};

// The GUI side: libQuorix with the frame stream in its buffer pool.
class Subscriber
{
public:
    Subscriber()
    {
        m_fd = Quorix_ConnectToQuorix(onMessage, nullptr);
        QXBP_RegisterCallback(onFrame, APP_ID_GUI);
        uint32_t pair[2] = {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME};
        QXBP_SubscribeToMsgIds(1, &pair);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_fd, POLLIN, 0};
                // The 20 ms timeout lets the loop notice m_stop while no data arrives. A result of
                // zero or less from the library ends the thread.
                if (::poll(&p, 1, 20) == 1 && Quorix_HandleIncomingData() <= 0)
                    return;
            }
        });
    }
    ~Subscriber()
    {
        // The thread has to be joined before the connection is closed and the pool freed, since it
        // uses both until then.
        m_stop = true;
        m_thread.join();
        Quorix_Disconnect(&m_fd);
        QXBP_FreeBufferPool(0);
    }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Pushes frames over `fd` with at most WINDOW in flight; seconds taken.
double pushFrames(int fd, const std::vector<uint8_t> &frame, int count)
{
    const sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME,
                                              uint32_t(frame.size()));
    // A valid base needs no frame still under way from an earlier call, which the final wait below
    // ensures.
    const uint64_t base = received();
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        // With a window of 4, the fifth frame (i = 4) waits for base + 1: one of the four sent has
        // arrived, three are in flight, and this one makes four again.
        if (i >= int(WINDOW))
            waitFor(base + uint64_t(i) - WINDOW + 1);
        quorix::writeFrame(fd, h, frame.data(), -1);
    }
    waitFor(base + uint64_t(count));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads whole frames from a socketpair end, as directly as it gets.
void readDirect(int fd, std::atomic<bool> &stop)
{
    std::vector<uint8_t> buffer(quorix::HEADER_SIZE + CAMERA_FRAME_SIZE);
    size_t fill = 0;
    while (!stop) {
        // Asks only for the rest of the current frame, so a read never runs into the next one and
        // `fill` meets the buffer size exactly.
        const ssize_t n = ::read(fd, buffer.data() + fill, buffer.size() - fill);
        if (n <= 0)
            return;
        fill += size_t(n);
        if (fill == buffer.size()) {
            fill = 0;
            onFrame(nullptr, nullptr);
        }
    }
}

void BM_CameraFramesBrokerVsSocketpair(benchmark::State &state)
{
    const std::vector<uint8_t> frame(CAMERA_FRAME_SIZE, 0x5A);
    BrokerSetup broker;
    // Declared after the broker so that it connects once QUORIX_SOCKET is set and is destroyed,
    // and so disconnected, while the broker still runs.
    Subscriber subscriber;
    const int camera = broker.connectRaw();
    // Let the subscription take effect before the first frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    std::atomic<bool> stop{false};
    std::thread direct(readDirect, pair[1], std::ref(stop));

    double brokerSeconds = 0, directSeconds = 0;
    int rounds = 0;
    for (auto _ : state) {
        brokerSeconds += pushFrames(camera, frame, FRAMES_PER_ROUND);
        directSeconds += pushFrames(pair[0], frame, FRAMES_PER_ROUND);
        ++rounds;
    }
    // The reader may be blocked in read(), where it cannot see the flag; the shutdown makes that
    // read return 0. The descriptors are closed only after the join.
    stop = true;
    ::shutdown(pair[0], SHUT_RDWR);
    direct.join();
    ::close(pair[0]);
    ::close(pair[1]);
    ::close(camera);

    const double frames = double(rounds) * FRAMES_PER_ROUND;
    state.counters["broker_fps"] = frames / brokerSeconds;
    state.counters["direct_fps"] = frames / directSeconds;
    // Equals broker_fps / direct_fps: 2 s direct against 4 s through the broker gives 0.5, half
    // the direct speed.
    state.counters["ratio"] = directSeconds / brokerSeconds;
}
// Wall-clock time counts here, because much of the work runs on other threads while this one
// waits.
BENCHMARK(BM_CameraFramesBrokerVsSocketpair)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_PingPongRoundTrip(benchmark::State &state)
{
    BrokerSetup broker;
    const int fd = broker.connectRaw();
    const sMsgHeader_t ping = quorix::makeHeader(quorix::CONTROL_SYNC, quorix::OP_PING, 0, 4);
    uint32_t token = 0;
    uint8_t reply[quorix::HEADER_SIZE + 4];
    for (auto _ : state) {
        ++token;
        quorix::writeFrame(fd, ping, &token, -1);
        size_t fill = 0;
        // A stream socket may hand over the reply in pieces, so reading goes on until header and
        // token are complete.
        while (fill < sizeof reply) {
            const ssize_t n = ::read(fd, reply + fill, sizeof reply - fill);
            if (n <= 0) {
                state.SkipWithError("broker closed the connection");
                break;
            }
            fill += size_t(n);
        }
    }
    ::close(fd);
}
BENCHMARK(BM_PingPongRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
