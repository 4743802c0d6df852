/*
 * Serves text commands on a Unix stream socket and also contains the client that sends one.
 * listen() claims the path and watches for connections; accept() gives each connection a Client
 * with its own notifier, kept in a map by descriptor. readable() collects bytes until a newline,
 * runs the handler on the line and writes the reply before it takes the next line. request() works
 * without an instance: it sends one line, reads until the server closes and turns the reply into
 * an exit code.
 */
#include "controlsocket.h"

#include "devsim.h"
#include "quorixwire.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace devsim {

namespace {

// A client that stops reading its replies cannot stall the simulator longer.
constexpr int WRITE_TIMEOUT_S = 5;

// send() may take only part of the data, so the rest is offered again from `done`. MSG_NOSIGNAL
// makes a vanished reader an error return instead of a SIGPIPE that ends the process. On a socket
// with a send timeout, an expired wait also returns false.
bool writeAll(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

struct ControlSocket::Client
{
    std::unique_ptr<QSocketNotifier> notifier;
    // Bytes received after the last newline, kept until the rest of their line arrives.
    QByteArray pending;
    bool overlong = false;      // skipping the rest of a too-long line
};

ControlSocket::ControlSocket(Handler handler) : m_handler(std::move(handler)) {}

ControlSocket::~ControlSocket()
{
    for (auto &c : m_clients)
        ::close(c.first);
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

bool ControlSocket::listen(const std::string &path)
{
    sockaddr_un addr;
    if (!quorix::socketAddress(path, addr)) {
        m_error = "control " + QString::fromStdString(quorix::socketPathError(path));
        return false;
    }
    struct stat st;
    // The order matters: a path that answers a connection is refused, then anything that is not a
    // socket, and only a dead socket file is removed. lstat() judges a symbolic link itself, so a
    // link counts as no socket.
    if (::lstat(path.c_str(), &st) == 0) {
        const int probe = quorix::connectSocket(path);
        if (probe >= 0) {
            ::close(probe);
            m_error = "a simulator already answers on " + QString::fromStdString(path);
            return false;
        }
        if (!S_ISSOCK(st.st_mode)) {
            m_error = QString::fromStdString(path) + " exists and is no socket";
            return false;
        }
        ::unlink(path.c_str());
    }
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0) {
        // The message is built before close(), which could change errno.
        m_error = QString("cannot listen on %1: %2").arg(QString::fromStdString(path), std::strerror(errno));
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Set only after a successful listen, together with a valid m_fd, so the destructor removes no
    // file that this object did not bind.
    m_path = path;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { accept(); });
    return true;
}

void ControlSocket::accept()
{
    // Only the listening socket is non-blocking. The client's descriptor blocks, which is what
    // lets the send timeout below limit a write.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const timeval timeout{WRITE_TIMEOUT_S, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    auto client = std::make_unique<Client>();
    client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(client->notifier.get(), &QSocketNotifier::activated, [this, fd] { readable(fd); });
    m_clients[fd] = std::move(client);
}

void ControlSocket::readable(int fd)
{
    Client &c = *m_clients.at(fd);
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
        return;
    bool open = n > 0;
    if (open)
        c.pending.append(buffer, int(n));
    // One read can hold several lines: "a\nb\nc" runs the handler for "a" and "b" and leaves "c"
    // pending. A failed write ends the loop.
    for (int end = c.pending.indexOf('\n'); open && end >= 0; end = c.pending.indexOf('\n')) {
        const QByteArray line = c.pending.left(end);
        c.pending.remove(0, end + 1);
        // This newline ends the line already answered with ERR, so its tail must not run as a
        // command.
        if (c.overlong) {
            c.overlong = false;
            continue;
        }
        open = writeAll(fd, (m_handler(QString::fromUtf8(line)) + '\n').toUtf8());
    }
    // Whole lines are gone by now, so this measures only an unfinished one. The ERR goes out at
    // once, without waiting for its newline.
    if (open && c.pending.size() > DevSim::MAX_LINE && !c.overlong) {
        c.overlong = true;
        c.pending.clear();
        open = writeAll(fd, QString("ERR line longer than %1 bytes\n").arg(DevSim::MAX_LINE).toUtf8());
    } else if (c.overlong) {
        // Further pieces of the skipped line are dropped as they come, so the buffer does not grow
        // with its length.
        c.pending.clear();
    }
    if (!open) {
        m_clients.erase(fd);
        ::close(fd);
    }
}

int ControlSocket::request(const std::string &path, const std::string &line)
{
    const int fd = quorix::connectSocket(path);
    if (fd < 0) {
        std::fprintf(stderr, "vyx-devsim: no simulator answers on %s\n", path.c_str());
        return 2;
    }
    const std::string out = line + '\n';
    // The shutdown after this write lets the server read end of file behind the line. It then
    // closes its side, which ends the read loop below.
    bool sent = writeAll(fd, QByteArray::fromStdString(out));
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            reply.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!sent || reply.empty()) {
        std::fprintf(stderr, "vyx-devsim: the simulator on %s did not answer\n", path.c_str());
        return 2;
    }
    std::fputs(reply.c_str(), stdout);
    // Only the first two characters decide, so any text may follow the OK.
    return reply.compare(0, 2, "OK") == 0 ? 0 : 1;
}

} // namespace devsim
