#pragma once
// The message broker stand-in: routes each data frame to every connection
// subscribed to its (application id, message id) pair. One thread, epoll,
// non-blocking sockets; a slow reader never blocks anyone else.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorix {

struct BrokerOptions
{
    std::string socketPath;
    // One line per routed frame on `traceOut`.
    bool trace = false;
    std::FILE *traceOut = stdout;
    // Above this many queued bytes a client gets no frames larger than
    // LARGE_FRAME (queued ones are dropped first to make room for small ones).
    size_t softQueueLimit = 8u * 1024 * 1024;
    // Above this many queued bytes a client is disconnected.
    size_t hardQueueLimit = 32u * 1024 * 1024;
};

// Figures for tests and the log; readable from any thread.
struct BrokerStats
{
    std::atomic<size_t> peakQueuedBytes{0};
    std::atomic<size_t> droppedFrames{0};
    std::atomic<size_t> slowDisconnects{0};
    std::atomic<size_t> connections{0};
};

class Broker
{
public:
    static constexpr size_t LARGE_FRAME = 64 * 1024;

    explicit Broker(BrokerOptions options);
    ~Broker();
    Broker(const Broker &) = delete;
    Broker &operator=(const Broker &) = delete;

    // Creates the listening socket: removes a stale socket file, refuses when
    // a live broker answers on the path or the path is no socket. False with
    // error() set on failure.
    bool listen();
    // Serves clients until stop(); call after a successful listen().
    void run();
    // Ends run() from any thread or a signal handler.
    void stop();

    const std::string &error() const { return m_error; }
    const BrokerStats &stats() const { return m_stats; }

private:
    struct Frame;
    struct Connection;
    class BufferPool;
    using FramePtr = std::shared_ptr<const Frame>;

    void watch(int fd);
    void accept();
    void pauseAccepting(int error);
    void resumeAccepting();
    int waitTimeoutMs() const;
    void readFrom(Connection &c);
    bool handleControl(Connection &c, uint32_t opcode, const std::vector<uint8_t> &payload);
    void route(Connection &sender, const FramePtr &frame);
    void enqueue(Connection &c, const FramePtr &frame);
    void flush(Connection &c);
    void setWriteInterest(Connection &c, bool on);
    void doom(Connection &c);
    void reap();
    void subscribe(Connection &c, uint64_t key, bool on);

    BrokerOptions m_options;
    std::string m_error;
    std::shared_ptr<BufferPool> m_pool;
    int m_listenFd = -1;
    int m_epollFd = -1;
    int m_stopFd = -1;
    bool m_bound = false;
    // The listening socket is out of the poll set until m_acceptResume.
    bool m_acceptPaused = false;
    std::chrono::steady_clock::time_point m_acceptResume;
    // From a failed accept to the next good one; the failure is logged once.
    bool m_acceptFailing = false;
    std::unordered_map<int, std::unique_ptr<Connection>> m_connections;
    std::unordered_map<uint64_t, std::vector<Connection *>> m_routes;
    std::vector<Connection *> m_dirty;
    std::vector<Connection *> m_doomed;
    BrokerStats m_stats;
};

} // namespace quorix
