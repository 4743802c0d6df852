/*
 * Runs a broker on its own thread and speaks its wire protocol over a plain socket. A client says
 * HELLO on connecting; control and data frames then leave as header and payload through one write
 * loop. Incoming bytes are gathered into whole frames, which sync and receive sort by their sync
 * word. Data frames that sync meets while waiting for its PONG go into a backlog, and receive
 * empties that before it reads the socket, so the order of arrival is kept.
 */
#include "quorixpeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace quorixtest {

// Listening starts here and not on the thread, so a client can connect as soon as the constructor
// returns. When it fails, no thread is started.
BrokerRunner::BrokerRunner(quorix::BrokerOptions options)
    : m_broker(std::move(options)), m_listening(m_broker.listen())
{
    if (m_listening)
        m_thread = std::thread([this] { m_broker.run(); });
}

BrokerRunner::~BrokerRunner()
{
    if (m_thread.joinable()) {
        // The thread uses m_broker, so it must have ended before the members are destroyed.
        m_broker.stop();
        m_thread.join();
    }
}

RawClient::RawClient(const std::string &path, const std::string &name)
{
    // A failed connection leaves m_fd negative; connected() shows it, and later sends and reads do
    // nothing.
    m_fd = quorix::connectSocket(path);
    if (m_fd >= 0)
        sendControl(quorix::OP_HELLO, quorix::helloPayload(name));
}

RawClient::~RawClient()
{
    close();
}

void RawClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void RawClient::subscribe(const std::vector<std::pair<uint32_t, uint32_t>> &pairs, bool on)
{
    // {{48, 7}, {32, 1}} is flattened to 48, 7, 32, 1; the count sent with it is that of the
    // pairs, 2.
    std::vector<uint32_t> words;
    for (const auto &p : pairs) {
        words.push_back(p.first);
        words.push_back(p.second);
    }
    sendControl(on ? quorix::OP_SUB : quorix::OP_UNSUB,
                quorix::pairListPayload(uint32_t(pairs.size()), words.data()));
}

void RawClient::send(uint32_t appId, uint32_t msgId, const std::vector<uint8_t> &payload)
{
    const sMsgHeader_t h = quorix::makeHeader(QUORIX_SYNC_WORD, appId, msgId, uint32_t(payload.size()));
    sendRaw(&h, sizeof h);
    sendRaw(payload.data(), payload.size());
}

void RawClient::sendControl(uint32_t opcode, const std::vector<uint8_t> &payload)
{
    const sMsgHeader_t h = quorix::makeHeader(quorix::CONTROL_SYNC, opcode, 0, uint32_t(payload.size()));
    sendRaw(&h, sizeof h);
    sendRaw(payload.data(), payload.size());
}

void RawClient::sendRaw(const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0 && m_fd >= 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end
        // the whole test program. A short write continues with the rest.
        const ssize_t n = ::send(m_fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        p += n;
        size -= size_t(n);
    }
}

bool RawClient::readExact(void *data, size_t size, int timeoutMs)
{
    char *p = static_cast<char *>(data);
    // One deadline for all bytes, so data trickling in does not prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd pfd{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&pfd, 1, int(left)) != 1)
            return false;
        const ssize_t n = ::recv(m_fd, p, size, 0);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

std::optional<Frame> RawClient::readFrame(int timeoutMs)
{
    Frame f;
    if (m_fd < 0 || !readExact(&f.header, sizeof f.header, timeoutMs))
        return std::nullopt;
    f.payload.resize(f.header.payloadSize);
    // The payload gets the full time-out again, so a frame may take up to twice timeoutMs. An
    // empty payload succeeds without touching the socket.
    if (!readExact(f.payload.data(), f.payload.size(), timeoutMs))
        return std::nullopt;
    return f;
}

bool RawClient::sync(int timeoutMs)
{
    // A new token for each call, so a late PONG of an earlier call that timed out is not taken for
    // this one's.
    const uint32_t token = ++m_token;
    std::vector<uint8_t> payload(4);
    std::memcpy(payload.data(), &token, 4);
    sendControl(quorix::OP_PING, payload);
    while (auto f = readFrame(timeoutMs)) {
        if (f->header.syncWord == QUORIX_SYNC_WORD) {
            m_backlog.push_back(std::move(*f));
            continue;
        }
        if (f->header.appId == quorix::OP_PONG && f->payload == payload)
            return true;
    }
    return false;
}

std::optional<Frame> RawClient::receive(int timeoutMs)
{
    if (!m_backlog.empty()) {
        Frame f = std::move(m_backlog.front());
        m_backlog.pop_front();
        return f;
    }
    while (auto f = readFrame(timeoutMs)) {
        if (f->header.syncWord == QUORIX_SYNC_WORD)
            return f;
    }
    return std::nullopt;
}

bool RawClient::closedByBroker(int timeoutMs)
{
    char buf[65536];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd pfd{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&pfd, 1, int(left)) != 1)
            return false;
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        // A reset counts as closed too: Linux reports it when the other end closes with data of
        // ours still unread.
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
    }
}

// Repeatable bytes: a receiver computes them again from size and seed instead of keeping a copy.
// Bits 16 to 23 are used because the low bits of such a generator repeat after a few steps. Seed 0
// starts at x = 1, and its first byte is 198.
std::vector<uint8_t> pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

} // namespace quorixtest
