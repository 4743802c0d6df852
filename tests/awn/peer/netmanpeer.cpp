/*
 * Plays the manager's side of the protocol on one thread, which polls a wake pipe, a discovery
 * socket, a listening socket and the open connections. Test calls and that thread share their
 * state under m_mutex; m_changed tells waiting tests of news, and a byte in the pipe makes the
 * thread rebuild its poll list. Bytes from a client are collected per connection, cut into
 * telegrams by telegramLength, recorded, shown to the handler and, for 'R', answered from a queue.
 * Connection descriptors are closed by the thread itself, or by the destructor once the thread has
 * ended.
 */
#include "netmanpeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace awntest {

namespace {

// A 4-digit number field; blanks read as 0.
long numberAt(const std::string &bytes, size_t pos)
{
    long value = 0;
    // Anything but a digit is skipped, so "1 2 " gives 12 and four blanks give 0. The caller must
    // have checked that pos + 4 bytes exist.
    for (size_t i = pos; i < pos + 4; ++i) {
        if (bytes[i] >= '0' && bytes[i] <= '9')
            value = value * 10 + (bytes[i] - '0');
    }
    return value;
}

int boundSocket(int type, uint16_t port)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // `type` is compared without SOCK_CLOEXEC, which is added only in the socket call. Datagram
    // sockets skip listen.
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || (type == SOCK_STREAM && listen(fd, SOMAXCONN) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The caller holds `lock`; it is released while sleeping and held again whenever `pred` runs. The
// result is the predicate's last value, so a condition that already holds succeeds even with a
// time-out of 0.
template <typename Pred>
bool waitUntil(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int timeoutMs, Pred pred)
{
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

} // namespace

// 'S' and 'B' end their fixed part with a four-digit count of what follows: an 'S' with "0010" at
// offset 197 is 201 + 10 = 211 bytes long. The size checks come first so that numberAt stays
// inside the string.
long telegramLength(const std::string &bytes)
{
    if (bytes.empty())
        return 0;
    switch (bytes[0]) {
    case 'L':
        return 159;
    case 'R':
        return 55;
    case 'E':
        return 125;
    case 'S':
        return bytes.size() < 201 ? 0 : 201 + numberAt(bytes, 197);
    case 'B':
        return bytes.size() < 45 ? 0 : 45 + numberAt(bytes, 41);
    default:
        return -1;
    }
}

std::string field(const std::string &text, size_t width)
{
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string telegramHeader(char kind, const std::string &version, const std::string &sender,
                           const std::string &receiver, const std::string &time)
{
    return std::string(1, kind) + field(version, 5) + field(sender, 10) + field(receiver, 10) + field(time, 14);
}

// The header's 40 bytes, two type characters, 154 blanks and the data kind put the length at
// offset 197, where telegramLength reads it. The field holds four digits, so data must stay within
// 9999 bytes.
std::string dataTelegram(char type, char subtype, char dataKind, const std::string &data,
                         const std::string &version, const std::string &time)
{
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", data.size());
    return telegramHeader('S', version, "NETMAN", "CLIENT", time) + type + subtype + std::string(154, ' ')
           + dataKind + length + data;
}

std::string messageTelegram(int number, char severity, const std::string &text, const std::string &version)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return telegramHeader('E', version, "NETMAN", "CLIENT") + digits + severity + field(text, 80);
}

// A given `count` may differ from the real size, which lets a test announce more or fewer bytes
// than it sends. The count starts at offset 41, after the header and the mark.
std::string blockTelegram(bool last, const std::string &bytes, const std::string &count)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04zu", bytes.size());
    return telegramHeader('B', "03.00", "NETMAN", "CLIENT") + (last ? 'E' : 'N')
           + (count.empty() ? std::string(digits) : field(count, 4)) + bytes;
}

NetmanPeer::NetmanPeer()
{
    // Both pipe ends are non-blocking: wake() must not hang on a full pipe, and the drain loop in
    // run() ends when the pipe is empty. The thread starts in the body, when every member is
    // initialised.
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) == 0)
        m_thread = std::thread([this] { run(); });
}

// The order matters: the flag is set, poll is woken to see it, and the thread is joined before any
// descriptor is closed. After the join nothing else polls them, so no lock is taken.
NetmanPeer::~NetmanPeer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_udp, m_listen, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            close(fd);
    }
    for (Connection &c : m_conns) {
        if (c.fd >= 0)
            close(c.fd);
    }
}

bool NetmanPeer::startDiscovery(const std::vector<std::string> &replies, uint16_t port)
{
    int fd = boundSocket(SOCK_DGRAM, port);
    if (fd < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Socket and replies are published under one lock, so the thread cannot poll the new
        // socket with the old replies.
        m_udp = fd;
        m_replies = replies;
    }
    wake();
    return true;
}

void NetmanPeer::setReplies(const std::vector<std::string> &replies)
{
    // No wake is needed, as readDiscovery copies the list afresh for each datagram.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies = replies;
}

std::vector<std::string> NetmanPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool NetmanPeer::startListener(uint16_t port)
{
    int fd = boundSocket(SOCK_STREAM, port);
    if (fd < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listen = fd;
    }
    wake();
    return true;
}

void NetmanPeer::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

int NetmanPeer::waitForConnection(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!waitUntil(m_changed, lock, timeoutMs, [this] { return m_conns.size() > m_accepted; }))
        return -1;
    // Numbers are indexes into m_conns, which only grows, so they stay valid after a close. Two
    // clients accepted before the first call are handed out as 0 and then 1.
    return static_cast<int>(m_accepted++);
}

std::string NetmanPeer::localAddress(int conn) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // at() throws std::out_of_range for a number not accepted yet, and for -1, which the cast
    // turns into a huge index.
    return m_conns.at(static_cast<size_t>(conn)).local;
}

std::vector<std::string> NetmanPeer::telegrams(int conn) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_conns.at(static_cast<size_t>(conn)).telegrams;
}

bool NetmanPeer::waitForTelegrams(int conn, size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The connection is looked up again on each check because accept() may grow the vector and
    // move its elements during the wait.
    return waitUntil(m_changed, lock, timeoutMs,
                     [&] { return m_conns.at(static_cast<size_t>(conn)).telegrams.size() >= count; });
}

std::string NetmanPeer::pending(int conn) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_conns.at(static_cast<size_t>(conn)).buffer;
}

bool NetmanPeer::waitForClientClose(int conn, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return waitUntil(m_changed, lock, timeoutMs, [&] { return m_conns.at(static_cast<size_t>(conn)).clientClosed; });
}

bool NetmanPeer::send(int conn, const std::string &bytes, size_t chunk, int pauseMs)
{
    int fd;
    {
        // The lock covers only the lookup. Sending and pausing run without it, so a slow send does
        // not block other callers.
        std::lock_guard<std::mutex> lock(m_mutex);
        fd = m_conns.at(static_cast<size_t>(conn)).fd;
    }
    if (chunk == 0)
        chunk = bytes.size();
    // Ten bytes with a chunk of 4 go out as 4, 4 and 2, with a pause before the second and third
    // piece. Empty `bytes` succeed without touching the socket.
    for (size_t done = 0; done < bytes.size();) {
        if (done > 0 && pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        size_t n = std::min(chunk, bytes.size() - done);
        for (size_t sent = 0; sent < n;) {
            // The kernel may take only part of a piece, hence the inner loop. MSG_NOSIGNAL turns a
            // broken connection into a false result instead of a SIGPIPE that would end the test
            // process.
            ssize_t rc = ::send(fd, bytes.data() + done + sent, n - sent, MSG_NOSIGNAL);
            if (rc <= 0)
                return false;
            sent += static_cast<size_t>(rc);
        }
        done += n;
    }
    return true;
}

void NetmanPeer::closeConnection(int conn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The thread closes the descriptor when it sees the end; closing it here
    // could pull it from under a running poll.
    Connection &c = m_conns.at(static_cast<size_t>(conn));
    // Marks the coming end as the manager's, so readConnection does not report it as a client
    // close. The shutdown then makes poll return for this descriptor.
    c.managerClosed = true;
    shutdown(c.fd, SHUT_RDWR);
}

void NetmanPeer::answerRequests(const std::vector<std::string> &answers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.assign(answers.begin(), answers.end());
}

void NetmanPeer::setStalled(bool stalled)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stalled = stalled;
    }
    wake();
}

void NetmanPeer::wake()
{
    // The byte stays in the pipe until read, so a wake sent before the thread reaches poll is not
    // lost.
    char c = 1;
    if (write(m_wake[1], &c, 1) < 0) {
        // The pipe is full: the thread is woken already.
    }
}

void NetmanPeer::run()
{
    for (;;) {
        // The list is rebuilt on every pass, which is how new sockets, closed connections and
        // stalling take effect. `source` runs parallel to `fds`.
        std::vector<pollfd> fds;
        std::vector<int> source; // connection number of each entry, or a kind below
        const int wakeSource = -1, udpSource = -2, listenSource = -3;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            fds.push_back({m_wake[0], POLLIN, 0});
            source.push_back(wakeSource);
            if (m_udp >= 0) {
                fds.push_back({m_udp, POLLIN, 0});
                source.push_back(udpSource);
            }
            if (m_listen >= 0) {
                fds.push_back({m_listen, POLLIN, 0});
                source.push_back(listenSource);
            }
            // Stalling leaves out only the connections; discovery and new clients are still
            // served.
            for (size_t i = 0; i < m_conns.size() && !m_stalled; ++i) {
                if (m_conns[i].fd >= 0) {
                    fds.push_back({m_conns[i].fd, POLLIN, 0});
                    source.push_back(static_cast<int>(i));
                }
            }
        }
        // The lock is not held here, so test calls can go on while the thread sleeps. A failed
        // poll, such as one interrupted by a signal, starts a new pass.
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            if (source[i] >= 0) {
                readConnection(source[i]);
            } else if (source[i] == wakeSource) {
                char drain[64];
                // Empties the pipe however many wakes have piled up; a byte left behind would make
                // the next poll return at once.
                while (read(m_wake[0], drain, sizeof drain) > 0) {
                }
            } else if (source[i] == udpSource) {
                readDiscovery(fds[i].fd);
            } else {
                accept(fds[i].fd);
            }
        }
    }
}

void NetmanPeer::readDiscovery(int fd)
{
    char data[512];
    sockaddr_in from = {};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr *>(&from), &len);
    // An empty datagram (0 bytes) is still recorded and answered; only an error is dropped.
    if (n < 0)
        return;
    std::vector<std::string> replies;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.emplace_back(data, static_cast<size_t>(n));
        replies = m_replies;
    }
    for (const std::string &reply : replies)
        sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
    m_changed.notify_all();
}

void NetmanPeer::accept(int listenFd)
{
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    sockaddr_in local = {};
    socklen_t len = sizeof local;
    // The listener is bound to all addresses, so only the accepted socket tells which one the
    // client used.
    getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len);
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Connection c;
        c.fd = fd;
        c.local = text;
        m_conns.push_back(std::move(c));
    }
    m_changed.notify_all();
}

void NetmanPeer::readConnection(int conn)
{
    char data[4096];
    std::vector<std::string> complete;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Connection &c = m_conns[static_cast<size_t>(conn)];
        ssize_t n = recv(c.fd, data, sizeof data, 0);
        // An end of stream and a receive error are treated alike. Setting fd to -1 drops the
        // connection from later polls, while its entry keeps the telegrams for the test.
        if (n <= 0) {
            close(c.fd);
            c.fd = -1;
            c.clientClosed = !c.managerClosed;
        } else {
            c.buffer.append(data, static_cast<size_t>(n));
            // One read may hold several telegrams or a part of one. With 60 bytes starting with
            // 'R', 55 are taken and 5 wait for more. An unknown kind stops the loop and stays in
            // the buffer.
            for (long len; (len = telegramLength(c.buffer)) > 0 && c.buffer.size() >= static_cast<size_t>(len);) {
                complete.push_back(c.buffer.substr(0, static_cast<size_t>(len)));
                c.buffer.erase(0, static_cast<size_t>(len));
            }
        }
        // The handler is copied and called without the lock, because send() and closeConnection()
        // take the same non-recursive mutex.
        handler = m_handler;
    }
    for (const std::string &t : complete) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_conns[static_cast<size_t>(conn)].telegrams.push_back(t);
        }
        m_changed.notify_all();
        if (handler)
            handler(conn, t);
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // An empty string in the queue uses up its turn but sends nothing, so one request can
            // be left unanswered on purpose.
            if (t[0] == 'R' && !m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
        }
        if (!answer.empty())
            send(conn, answer);
    }
    // Needed for a close or a partial telegram, where the loop above has not notified anyone.
    m_changed.notify_all();
}

} // namespace awntest
