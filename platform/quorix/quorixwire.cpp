/*
 * Opens the broker's socket, builds and parses control payloads, and moves frames over the stream
 * in both directions. On the receiving side, bytes land in a stage buffer or, for large
 * remainders, straight in the sink's buffer; consumeStage turns them into headers and payloads,
 * and headerComplete checks each header before the sink is asked for room. The fill counters
 * persist between calls, so a frame may arrive in any number of pieces. A reader that returned
 * Error needs reset before it is used again.
 */
#include "quorixwire.h"

#include "devicepath.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorix {

namespace {

// Below this remainder a payload goes through the stage; above it the rest is
// read straight into its final buffer.
constexpr size_t DIRECT_READ_MIN = 16 * 1024;

} // namespace

std::string socketPath()
{
    const char *env = std::getenv("QUORIX_SOCKET");
    if (env && *env)
        return env;
    return vyx::devicePath("/run/quorix.sock");
}

std::string socketPathError(const std::string &path)
{
    // One byte of sun_path is kept for the terminating null.
    constexpr size_t limit = sizeof sockaddr_un::sun_path - 1;
    if (path.empty())
        return "empty socket path";
    if (path.size() > limit)
        return "socket path \"" + path + "\" is " + std::to_string(path.size())
               + " bytes long; an AF_UNIX socket path holds at most " + std::to_string(limit);
    return {};
}

bool socketAddress(const std::string &path, sockaddr_un &addr)
{
    if (!socketPathError(path).empty())
        return false;
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    // The extra byte copies the terminating null; the length check above guarantees that it fits.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int connectSocket(const std::string &path)
{
    sockaddr_un addr;
    if (!socketAddress(path, addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Best effort: the result is not checked, and a refusal leaves the socket with its previous buffer
// size.
void enlargeSendBuffer(int fd)
{
    const int size = 4 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// The name carries neither a length nor a terminator; it is whatever follows the first 8 bytes, so
// "cam" gives an 11-byte payload.
std::vector<uint8_t> helloPayload(const std::string &name)
{
    std::vector<uint8_t> payload(8);
    const uint32_t words[2] = {PROTOCOL_VERSION, uint32_t(::getpid())};
    std::memcpy(payload.data(), words, 8);
    payload.insert(payload.end(), name.begin(), name.end());
    return payload;
}

std::vector<uint8_t> pairListPayload(uint32_t count, const uint32_t *pairs)
{
    std::vector<uint8_t> payload(4 + size_t(count) * 8);
    std::memcpy(payload.data(), &count, 4);
    // With no pairs the pointer is not read and may be null; the payload is then just the 4-byte
    // count.
    if (count)
        std::memcpy(payload.data() + 4, pairs, size_t(count) * 8);
    return payload;
}

bool parsePairList(const uint8_t *payload, size_t size, std::vector<uint64_t> &keys)
{
    uint32_t count = 0;
    if (size < 4)
        return false;
    std::memcpy(&count, payload, 4);
    // Demands the exact size: 2 pairs need 20 bytes, neither more nor less. On a mismatch the
    // caller's keys stay untouched.
    if (size != 4 + size_t(count) * 8)
        return false;
    keys.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t pair[2];
        // Copied out because the payload need not be aligned for 32-bit access.
        std::memcpy(pair, payload + 4 + size_t(i) * 8, 8);
        keys.push_back(pairKey(pair[0], pair[1]));
    }
    return true;
}

// Counts header and payload as one run of bytes, so that a short write resumes at the right place.
// With a 100-byte payload and 20 bytes sent, the next call offers the last 8 header bytes and the
// whole payload; with 50 sent, it starts at payload byte 22 with 78 left.
size_t writeFrame(int fd, const sMsgHeader_t &header, const void *payload, int timeoutMs)
{
    const size_t total = HEADER_SIZE + header.payloadSize;
    size_t done = 0;
    while (done < total) {
        iovec iov[2];
        int count = 0;
        if (done < HEADER_SIZE) {
            iov[count++] = {reinterpret_cast<char *>(const_cast<sMsgHeader_t *>(&header)) + done,
                            HEADER_SIZE - done};
            if (header.payloadSize)
                iov[count++] = {const_cast<void *>(payload), header.payloadSize};
        } else {
            iov[count++] = {static_cast<char *>(const_cast<void *>(payload)) + (done - HEADER_SIZE),
                            total - done};
        }
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that could
        // end the process.
        const ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            int r;
            do {
                r = ::poll(&p, 1, timeoutMs);
            } while (r < 0 && errno == EINTR);
            // A timeout or a socket error falls through to the break, and the short count tells
            // the caller.
            if (r == 1 && !(p.revents & (POLLERR | POLLNVAL)))
                continue;
        }
        break;
    }
    return done;
}

void FrameReader::reset()
{
    m_stagePos = m_stageLen = 0;
    m_headerFill = 0;
    m_payload = nullptr;
    m_payloadFill = 0;
    m_error.clear();
}

bool FrameReader::headerComplete(Sink &sink)
{
    if (m_header.syncWord != QUORIX_SYNC_WORD && m_header.syncWord != CONTROL_SYNC) {
        char text[64];
        std::snprintf(text, sizeof text, "wrong sync word 0x%08x", unsigned(m_header.syncWord));
        m_error = text;
        return false;
    }
    // Checked before the sink is asked for room, so a sink is never asked to provide more than
    // MAX_PAYLOAD.
    if (m_header.payloadSize > MAX_PAYLOAD) {
        m_error = "payload of " + std::to_string(m_header.payloadSize) + " bytes exceeds the limit";
        return false;
    }
    m_payloadFill = 0;
    m_payload = m_header.payloadSize ? sink.payloadBuffer(m_header) : nullptr;
    return true;
}

FrameReader::Result FrameReader::consumeStage(Sink &sink)
{
    for (;;) {
        // Tested before looking for more bytes, because a frame without payload, or one finished
        // by a direct read, completes with the stage empty.
        if (m_headerFill == HEADER_SIZE && m_payloadFill == m_header.payloadSize) {
            // Cleared before the sink is called, so a frame on which the sink stops is not handed
            // over again; bytes behind it stay in the stage for the next call.
            m_headerFill = 0;
            if (!sink.frameComplete(m_header, m_payload))
                return Result::Stopped;
            continue;
        }
        const size_t avail = m_stageLen - m_stagePos;
        if (avail == 0)
            return Result::Drained;
        const uint8_t *src = m_stage.data() + m_stagePos;
        if (m_headerFill < HEADER_SIZE) {
            const size_t n = std::min(HEADER_SIZE - m_headerFill, avail);
            std::memcpy(reinterpret_cast<uint8_t *>(&m_header) + m_headerFill, src, n);
            m_headerFill += n;
            m_stagePos += n;
            if (m_headerFill == HEADER_SIZE && !headerComplete(sink))
                return Result::Error;
        } else {
            const size_t n = std::min(m_header.payloadSize - m_payloadFill, avail);
            std::memcpy(m_payload + m_payloadFill, src, n);
            m_payloadFill += n;
            m_stagePos += n;
        }
    }
}

// Passes the data through the stage in pieces of at most STAGE_SIZE: 100 KiB go as 64 and then 36.
FrameReader::Result FrameReader::feed(const uint8_t *data, size_t size, Sink &sink)
{
    Result r = consumeStage(sink);
    while (r == Result::Drained && size > 0) {
        m_stagePos = m_stageLen = 0;
        const size_t n = std::min(STAGE_SIZE, size);
        std::memcpy(m_stage.data(), data, n);
        m_stageLen = n;
        data += n;
        size -= n;
        r = consumeStage(sink);
    }
    return r;
}

FrameReader::Result FrameReader::readFrom(int fd, Sink &sink, size_t budget)
{
    // Frames left in the stage by an earlier Stopped come first; reading now would overwrite them.
    Result r = consumeStage(sink);
    if (r != Result::Drained)
        return r;
    size_t total = 0;
    // The budget is checked between reads, so the last read may pass it: with 100 KiB, two full
    // stage reads take 128.
    while (total < budget) {
        // For a 1 MiB payload, a full first stage read brings the 28-byte header and 65508 payload
        // bytes; the remaining 983068 then go directly to the sink's buffer.
        const bool direct = m_headerFill == HEADER_SIZE
                            && m_header.payloadSize - m_payloadFill >= DIRECT_READ_MIN;
        uint8_t *dst = direct ? m_payload + m_payloadFill : m_stage.data();
        // A direct read is limited to this payload's remainder, so it cannot swallow the start of
        // the next frame.
        const size_t room = direct ? m_header.payloadSize - m_payloadFill : STAGE_SIZE;
        const ssize_t n = ::read(fd, dst, room);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Result::Drained;
            if (errno == ECONNRESET)
                return Result::Closed;   // the peer went away with data unread
            m_error = std::string("read failed: ") + std::strerror(errno);
            return Result::Error;
        }
        // The room is never 0, so 0 bytes means end of stream; midFrame() tells whether it cut a
        // frame short.
        if (n == 0)
            return Result::Closed;
        total += size_t(n);
        if (direct) {
            m_payloadFill += size_t(n);
        } else {
            m_stagePos = 0;
            m_stageLen = size_t(n);
        }
        r = consumeStage(sink);
        if (r != Result::Drained)
            return r;
    }
    return Result::Budget;
}

} // namespace quorix
