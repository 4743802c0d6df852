/*
 * Passes frames between local clients over a Unix stream socket, by the application and message id
 * each client subscribed to. One epoll loop does all the work: it reads frames, routes each to its
 * subscribers' queues, writes the queues out after the whole batch of events, and last removes the
 * connections that failed. Control frames change subscriptions or get an answer and are not
 * routed. Receivers share one copy of a frame, so its bytes must not change once it is queued.
 * listen() must succeed before run().
 */
#include "broker.h"

#include "quorixwire.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace quorix {

namespace {

// Bytes read from one client per wake-up, so a busy sender cannot starve others.
constexpr size_t READ_BUDGET = 1024 * 1024;
// Upper bound on the frames handed to one sendmsg; a longer queue takes several rounds.
constexpr int MAX_IOV = 64;
// How long the listening socket rests after a failed accept (out of
// descriptors, most likely): it stays readable, so trying again at once
// would only spin.
constexpr int ACCEPT_BACKOFF_MS = 100;

// Creates the folders above the last path step, not that step itself: /run/a/b makes /run and
// /run/a. The search starts at 1 to skip the leading slash.
bool makeParentDirs(const std::string &path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string dir = path.substr(0, pos);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

// Keeps the memory of large frames for reuse: fresh pages for every camera
// frame would cost a page fault per 4 KiB, more than the copy itself.
class Broker::BufferPool
{
public:
    using Buffer = std::unique_ptr<uint8_t[]>;

    // Room for `size` bytes; `capacity` receives what the buffer holds.
    Buffer take(size_t size, size_t &capacity)
    {
        // Large sizes round up to a multiple of LARGE_FRAME, so LARGE_FRAME + 1 bytes get 2 *
        // LARGE_FRAME. Frames of slightly varying size thus share a capacity, and the exact
        // comparison below finds a buffer to reuse.
        capacity = size > LARGE_FRAME ? (size + LARGE_FRAME - 1) / LARGE_FRAME * LARGE_FRAME : size;
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->second == capacity) {
                Buffer b = std::move(it->first);
                m_free.erase(it);
                return b;
            }
        }
        // The memory is not cleared; whoever takes it must fill in the header and payload.
        return Buffer(new uint8_t[capacity]);
    }
    void give(Buffer b, size_t capacity)
    {
        // Small buffers, and large ones beyond MAX_FREE, are simply freed when b goes out of
        // scope.
        if (capacity > LARGE_FRAME && m_free.size() < MAX_FREE)
            m_free.emplace_back(std::move(b), capacity);
    }

private:
    static constexpr size_t MAX_FREE = 16;
    std::vector<std::pair<Buffer, size_t>> m_free;
};

// One immutable frame (header and payload), shared by every receiver.
struct Broker::Frame
{
    // The buffer is taken in the body because capacity is declared after bytes: its initializer
    // would reset to 0 a value stored while bytes was being initialized.
    Frame(const std::shared_ptr<BufferPool> &p, size_t n) : pool(p), size(n) { bytes = pool->take(n, capacity); }
    // Runs when the last receiver has let go. The frame's own share of the pool keeps the pool
    // alive until then.
    ~Frame() { pool->give(std::move(bytes), capacity); }
    std::shared_ptr<BufferPool> pool;
    BufferPool::Buffer bytes;
    size_t size;
    size_t capacity = 0;
    const sMsgHeader_t &header() const { return *reinterpret_cast<const sMsgHeader_t *>(bytes.get()); }
};

// State of one client, and the sink its reader delivers to. The routes, the dirty list and the
// doomed list hold plain pointers to it, so it may be destroyed only in reap(), after those are
// cleared of it.
struct Broker::Connection : FrameReader::Sink
{
    Connection(Broker &b, int f) : broker(b), fd(f) {}

    uint8_t *payloadBuffer(const sMsgHeader_t &header) override
    {
        if (header.syncWord == CONTROL_SYNC) {
            control.resize(header.payloadSize);
            return control.data();
        }
        // The payload is received straight into its final place behind the header, which saves a
        // copy.
        incoming = std::make_shared<Frame>(broker.m_pool, HEADER_SIZE + header.payloadSize);
        return incoming->bytes.get() + HEADER_SIZE;
    }

    bool frameComplete(const sMsgHeader_t &header, uint8_t *) override
    {
        if (header.syncWord == CONTROL_SYNC) {
            // An empty frame must not be handled with the payload an earlier control frame left
            // here.
            if (header.payloadSize == 0)
                control.clear();
            // Returning false stops the reader. Closing is checked as well because queueing a pong
            // can doom this client although the command itself was good.
            return broker.handleControl(*this, header.appId, control) && !closing;
        }
        if (header.payloadSize == 0)
            incoming = std::make_shared<Frame>(broker.m_pool, HEADER_SIZE);
        std::memcpy(incoming->bytes.get(), &header, HEADER_SIZE);
        broker.route(*this, std::move(incoming));
        // A client may subscribe to what it sends, so routing its own frame can doom it.
        return !closing;
    }

    std::string label() const { return name + "[" + std::to_string(pid) + "]"; }

    Broker &broker;
    int fd;
    std::string name = "?";
    uint32_t pid = 0;
    FrameReader reader;
    std::shared_ptr<Frame> incoming;
    std::vector<uint8_t> control;
    std::unordered_set<uint64_t> subscriptions;
    std::deque<FramePtr> out;
    size_t outOffset = 0;   // bytes of out.front() already written
    size_t queued = 0;      // bytes in `out` not yet written
    bool writeInterest = false;
    // Set while the connection is in m_dirty, so that it is listed there once.
    bool dirty = false;
    bool closing = false;
};

Broker::Broker(BrokerOptions options)
    : m_options(std::move(options)), m_pool(std::make_shared<BufferPool>())
{
}

Broker::~Broker()
{
    for (auto &entry : m_connections)
        ::close(entry.first);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    // Only a socket file this broker bound is removed. After a failed listen() the path may belong
    // to another broker that is running.
    if (m_bound)
        ::unlink(m_options.socketPath.c_str());
    if (m_epollFd >= 0)
        ::close(m_epollFd);
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

// On failure the reason is in m_error, and descriptors already opened are left for the destructor
// to close.
bool Broker::listen()
{
    const std::string &path = m_options.socketPath;
    sockaddr_un addr;
    if (!socketAddress(path, addr)) {
        m_error = socketPathError(path);
        return false;
    }
    if (!makeParentDirs(path)) {
        m_error = "cannot create the folder of " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // lstat does not follow a symbolic link, so a link at this path is refused as not being a
    // socket.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            m_error = path + " exists and is not a socket";
            return false;
        }
        // A socket file outlives its process, so its presence proves nothing; only a successful
        // connection shows that a broker is there.
        const int probe = connectSocket(path);
        if (probe >= 0) {
            ::close(probe);
            m_error = "a broker already answers on " + path;
            return false;
        }
        ::unlink(path.c_str());   // stale socket of a broker that is gone
    }
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        m_error = "cannot bind " + path + ": " + std::strerror(errno);
        return false;
    }
    // Set before the remaining steps so that the destructor removes the socket file even if one of
    // them fails.
    m_bound = true;
    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    m_stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (::listen(m_listenFd, 128) != 0 || m_epollFd < 0 || m_stopFd < 0) {
        m_error = std::string("cannot listen: ") + std::strerror(errno);
        return false;
    }
    watch(m_listenFd);
    watch(m_stopFd);
    syslog(LOG_INFO, "listening on %s", path.c_str());
    return true;
}

// Wakes run() through the event counter. The counter is never read back, so it stays signalled and
// a later run() would return as well.
void Broker::stop()
{
    const uint64_t one = 1;
    if (m_stopFd >= 0 && ::write(m_stopFd, &one, sizeof one) < 0) {
        // Already signalled: the counter only grows.
    }
}

void Broker::run()
{
    epoll_event events[64];
    for (;;) {
        const int n = ::epoll_wait(m_epollFd, events, 64, waitTimeoutMs());
        if (n < 0 && errno != EINTR)
            return;
        resumeAccepting();
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_stopFd)
                return;
            if (fd == m_listenFd) {
                accept();
                continue;
            }
            // An earlier event of this batch may have doomed the client. Its descriptor stays open
            // until reap(), so accept() cannot get the same number for a new client while old
            // events are pending.
            auto it = m_connections.find(fd);
            if (it == m_connections.end() || it->second->closing)
                continue;
            Connection &c = *it->second;
            // Hang-ups and errors also go through the reader, which then meets the end or the
            // error itself.
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                readFrom(c);
            if ((events[i].events & EPOLLOUT) && !c.closing)
                flush(c);
        }
        // Writing waits until the batch is done, so frames from several senders to one client can
        // leave in one call. flush() may doom a client but does not add to this list, so the loop
        // stays valid.
        for (Connection *c : m_dirty) {
            c->dirty = false;
            if (!c->closing)
                flush(*c);
        }
        // Must come before reap(), which destroys connections this list may point to.
        m_dirty.clear();
        reap();
    }
}

void Broker::watch(int fd)
{
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &ev);
}

// Takes waiting clients until the queue is empty or accepting fails.
void Broker::accept()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                pauseAccepting(errno);
            return;
        }
        m_acceptFailing = false;
        enlargeSendBuffer(fd);
        watch(fd);
        // The connection is held by pointer so that its address stays the same when the map grows.
        m_connections[fd] = std::make_unique<Connection>(*this, fd);
        m_stats.connections = m_connections.size();
    }
}

void Broker::pauseAccepting(int error)
{
    // m_acceptFailing lasts until an accept succeeds, unlike m_acceptPaused, which ends with each
    // rest. A long failure is therefore logged once and not at every retry.
    if (!m_acceptFailing)
        syslog(LOG_WARNING, "cannot accept a connection: %s; trying again every %d ms", std::strerror(error),
               ACCEPT_BACKOFF_MS);
    m_acceptFailing = true;
    // Waiting clients stay in the listen backlog meanwhile.
    ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, m_listenFd, nullptr);
    m_acceptPaused = true;
    m_acceptResume = std::chrono::steady_clock::now() + std::chrono::milliseconds(ACCEPT_BACKOFF_MS);
}

void Broker::resumeAccepting()
{
    if (!m_acceptPaused || std::chrono::steady_clock::now() < m_acceptResume)
        return;
    m_acceptPaused = false;
    watch(m_listenFd);
}

int Broker::waitTimeoutMs() const
{
    if (!m_acceptPaused)
        return -1;
    // Rounded up, because 0.4 ms cut to 0 would make the loop spin until the time is reached. A
    // time already past gives 0, and without a pause -1 waits for events alone.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_acceptResume - std::chrono::steady_clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

void Broker::readFrom(Connection &c)
{
    switch (c.reader.readFrom(c.fd, c, READ_BUDGET)) {
    case FrameReader::Result::Drained:
    // Bytes left in the socket make epoll report it again on the next round, after other clients
    // had their turn.
    case FrameReader::Result::Budget:
    // The sink stops the reader only when this client is already doomed, so nothing remains to be
    // done.
    case FrameReader::Result::Stopped:
        return;
    case FrameReader::Result::Closed:
        doom(c);   // a partly received frame dies with its sender
        return;
    case FrameReader::Result::Error:
        syslog(LOG_WARNING, "client %s: %s; closing its connection",
               c.label().c_str(), c.reader.error().c_str());
        doom(c);
        return;
    }
}

// Returns true when the client may go on. Each rejected command leaves the switch by a break and
// dooms the client.
bool Broker::handleControl(Connection &c, uint32_t opcode, const std::vector<uint8_t> &payload)
{
    std::vector<uint64_t> keys;
    switch (opcode) {
    case OP_HELLO: {
        uint32_t words[2] = {0, 0};
        // The payload is the version, the process id and then the name without a terminator;
        // exactly 8 bytes mean an empty name. A shorter payload is logged as version 0.
        if (payload.size() >= 8) {
            std::memcpy(words, payload.data(), 8);
            if (words[0] == PROTOCOL_VERSION) {
                c.pid = words[1];
                c.name.assign(payload.begin() + 8, payload.end());
                return true;
            }
        }
        syslog(LOG_WARNING, "client %s: unsupported protocol version %u; closing its connection",
               c.label().c_str(), unsigned(words[0]));
        break;
    }
    case OP_SUB:
    case OP_UNSUB:
        if (parsePairList(payload.data(), payload.size(), keys)) {
            for (uint64_t key : keys)
                subscribe(c, key, opcode == OP_SUB);
            return true;
        }
        syslog(LOG_WARNING, "client %s: malformed subscription list; closing its connection",
               c.label().c_str());
        break;
    case OP_PING:
        if (payload.size() == 4) {
            // The answer echoes the four bytes and takes its place in the ordinary queue, behind
            // frames still waiting there.
            auto pong = std::make_shared<Frame>(m_pool, HEADER_SIZE + 4);
            const sMsgHeader_t header = makeHeader(CONTROL_SYNC, OP_PONG, 0, 4);
            std::memcpy(pong->bytes.get(), &header, HEADER_SIZE);
            std::memcpy(pong->bytes.get() + HEADER_SIZE, payload.data(), 4);
            enqueue(c, pong);
            return true;
        }
        syslog(LOG_WARNING, "client %s: malformed ping; closing its connection", c.label().c_str());
        break;
    default:
        syslog(LOG_WARNING, "client %s: unknown control opcode %u; closing its connection",
               c.label().c_str(), unsigned(opcode));
        break;
    }
    doom(c);
    return false;
}

void Broker::route(Connection &sender, const FramePtr &frame)
{
    const sMsgHeader_t &h = frame->header();
    auto it = m_routes.find(pairKey(h.appId, h.msgId));
    size_t receivers = 0;
    if (it != m_routes.end()) {
        // enqueue may doom a receiver; routes change only in reap().
        for (Connection *receiver : it->second)
            enqueue(*receiver, frame);
        // Counts subscribers, including those whose full queue made enqueue() drop the frame.
        receivers = it->second.size();
    }
    if (m_options.trace) {
        timeval tv;
        ::gettimeofday(&tv, nullptr);
        tm local;
        ::localtime_r(&tv.tv_sec, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
        std::fprintf(m_options.traceOut, "%s.%06ld %s app %u msg %u size %u receivers %zu\n", stamp,
                     long(tv.tv_usec), sender.label().c_str(), unsigned(h.appId), unsigned(h.msgId),
                     unsigned(h.payloadSize), receivers);
        std::fflush(m_options.traceOut);
    }
}

void Broker::enqueue(Connection &c, const FramePtr &frame)
{
    if (c.closing)
        return;
    const size_t size = frame->size;
    // Say the limit is 100 and 90 bytes are queued. A large frame of 20 is dropped itself, while a
    // small one of 20 removes large frames, oldest first, until at most 80 remain.
    if (c.queued + size > m_options.softQueueLimit) {
        if (size > LARGE_FRAME) {
            ++m_stats.droppedFrames;
            return;
        }
        // Make room for the small frame by dropping queued large ones (never
        // the one being written).
        for (auto it = c.out.begin() + (c.outOffset ? 1 : 0);
             it != c.out.end() && c.queued + size > m_options.softQueueLimit;) {
            if ((*it)->size > LARGE_FRAME) {
                c.queued -= (*it)->size;
                it = c.out.erase(it);
                ++m_stats.droppedFrames;
            } else {
                ++it;
            }
        }
    }
    // A small frame is queued even if too little room could be made, so small frames are not lost
    // while the client stays connected; only the hard limit ends the growth.
    c.out.push_back(frame);
    c.queued += size;
    if (c.queued > m_stats.peakQueuedBytes)
        m_stats.peakQueuedBytes = c.queued;
    if (c.queued > m_options.hardQueueLimit) {
        syslog(LOG_WARNING, "client %s does not read (%zu bytes queued); disconnecting it",
               c.label().c_str(), c.queued);
        ++m_stats.slowDisconnects;
        doom(c);
        return;
    }
    if (!c.dirty) {
        c.dirty = true;
        m_dirty.push_back(&c);
    }
}

// Writes until the queue is empty or the socket takes no more. A partly written frame stays at the
// front, with outOffset marking where to go on.
void Broker::flush(Connection &c)
{
    while (!c.out.empty()) {
        iovec iov[MAX_IOV];
        int count = 0;
        for (auto it = c.out.begin(); it != c.out.end() && count < MAX_IOV; ++it, ++count) {
            const size_t skip = count == 0 ? c.outOffset : 0;
            iov[count] = {(*it)->bytes.get() + skip, (*it)->size - skip};
        }
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(count);
        ssize_t n = ::sendmsg(c.fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            doom(c);   // the reader side sees the end as well
            return;
        }
        c.queued -= size_t(n);
        // Spreads the written bytes over the queue. With 60 bytes left of the front frame and 80
        // written, that frame is removed and the next one starts with an offset of 20.
        while (n > 0) {
            const size_t left = c.out.front()->size - c.outOffset;
            if (size_t(n) < left) {
                c.outOffset += size_t(n);
                break;
            }
            n -= ssize_t(left);
            c.out.pop_front();
            c.outOffset = 0;
        }
    }
    // Write events are wanted only while data remains, since a socket with room would otherwise
    // wake the loop without end.
    setWriteInterest(c, !c.out.empty());
}

void Broker::setWriteInterest(Connection &c, bool on)
{
    if (c.writeInterest == on)
        return;
    c.writeInterest = on;
    epoll_event ev{};
    ev.events = EPOLLIN | (on ? EPOLLOUT : 0u);
    ev.data.fd = c.fd;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_MOD, c.fd, &ev);
}

void Broker::subscribe(Connection &c, uint64_t key, bool on)
{
    // The client's set and the route list change together. A repeated subscription stops here, so
    // a client is listed once per key and gets each frame once.
    if (on ? !c.subscriptions.insert(key).second : c.subscriptions.erase(key) == 0)
        return;
    std::vector<Connection *> &list = m_routes[key];
    if (on) {
        list.push_back(&c);
    } else {
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        if (list.empty())
            m_routes.erase(key);
    }
}

// Only marks the client and drops its queue. It can be called while a route list or the reader is
// using the connection, so removal is left to reap().
void Broker::doom(Connection &c)
{
    if (c.closing)
        return;
    c.closing = true;   // enqueue skips it from now on
    c.out.clear();
    c.queued = 0;
    m_doomed.push_back(&c);
}

void Broker::reap()
{
    for (Connection *c : m_doomed) {
        const int fd = c->fd;
        // Works on a copy because subscribe() erases from the set being walked.
        for (uint64_t key : std::vector<uint64_t>(c->subscriptions.begin(), c->subscriptions.end()))
            subscribe(*c, key, false);
        ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, fd, nullptr);
        // This destroys the connection, which is why fd was copied beforehand.
        m_connections.erase(fd);
        ::close(fd);
    }
    m_doomed.clear();
    m_stats.connections = m_connections.size();
}

} // namespace quorix
