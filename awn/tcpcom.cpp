#include "tcpcom_p.h"

#include "awnerror.h"
#include "awnlock.h"
#include "awnseams.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

char g_TcpClientName[12] = "tcpcom";

namespace {

// Front end state.
const int kAddressMax = 255;
const int kVersionMajor = 6;
const int kVersionMinor = 0;

// Read by every call without the lock; changed under it.
std::atomic<int> g_mode{-1};
char g_address[kAddressMax + 1];
int g_extra;
AWN_MUTEX g_commMutex = PTHREAD_MUTEX_INITIALIZER;
bool g_commMutexFlag;

const AWN_COMM_DRIVER kTcpDriver = {TcpInit, TcpConnect, TcpDisconnect, TcpGetLastError,
                                    TcpSend, TcpReceive, TcpGetPeerAddress, TcpExit};
// One entry per mode; the serial modes hold no operations.
const AWN_COMM_DRIVER *g_drivers[AWN_MODE_COUNT] = {&kTcpDriver, nullptr, nullptr};

// TCP driver state. The manager address (network order, 0 = unknown) is
// atomic so that the address getters never wait for a running discovery.
const int kMaxInterfaces = 10;
const int kDatagramMax = 255;
const int kConnectTimeoutMs = 5000;
const char kRequest[] = "AWN-REQUEST";
const char kReply[] = "AWN-NETMAN";

std::atomic<uint32_t> g_manager{0};
std::atomic<int> g_lastError{0};
AWN_MUTEX g_tcpMutex = PTHREAD_MUTEX_INITIALIZER;
bool g_tcpMutexFlag;
int g_discoveryTimeoutMs = 3000;
int g_ifSocket[kMaxInterfaces];
int g_ifCount;

const AWN_COMM_DRIVER *currentDriver()
{
    int mode = g_mode;
    return mode >= 0 ? g_drivers[mode] : nullptr;
}

// Records errno of a failed call and returns `code`.
int fail(int code)
{
    g_lastError = errno;
    return code;
}

sockaddr_in ipv4Address(uint32_t address)
{
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(AWN_TCP_PORT);
    sa.sin_addr.s_addr = address;
    return sa;
}

// A deadline for waits of `timeoutMs`; negative = no limit.
struct Deadline
{
    int timeoutMs;
    std::chrono::steady_clock::time_point end;

    explicit Deadline(int ms) : timeoutMs(ms), end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms)) {}

    // What remains of the time-out for poll().
    int remainingMs() const
    {
        if (timeoutMs < 0)
            return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
};

int secondsToMs(int timeoutSec)
{
    return timeoutSec < 0 ? -1 : (timeoutSec > INT32_MAX / 1000 ? INT32_MAX : timeoutSec * 1000);
}

// Waits until `fds` has an event of interest, within the deadline. poll()
// watches any descriptor number, unlike a fixed-size select set. Returns the
// number of ready descriptors, 0 on time-out, -1 on failure.
int waitReady(pollfd *fds, nfds_t count, const Deadline &deadline)
{
    for (;;) {
        int rc = poll(fds, count, deadline.remainingMs());
        if (rc >= 0 || errno != EINTR)
            return rc < 0 ? fail(-1) : rc;
    }
}

int waitOne(int sock, short events, const Deadline &deadline)
{
    pollfd fd = {sock, events, 0};
    return waitReady(&fd, 1, deadline);
}

// Shuts a connection down and closes it; 0, -43 or -10 (close wins).
int closeConnection(int sock)
{
    int rc = 0;
    if (shutdown(sock, SHUT_RDWR) != 0)
        rc = fail(-AWN_E_SHUTDOWN);
    if (close(sock) != 0)
        rc = fail(-AWN_E_DISCONNECT);
    return rc;
}

// Moves `length` bytes with `step` (one non-blocking send or receive) until
// all have gone, waiting for readiness in between within the deadline. A
// wait without readiness leaves the socket open (-22); a failed step, or a
// receive that finds the connection closed, closes it (-19).
template <typename Step>
int transferAll(int sock, int length, short events, const Deadline &deadline, Step step)
{
    int done = 0;
    while (done < length) {
        ssize_t n = step(done);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitOne(sock, events, deadline) <= 0)
                return -AWN_E_INCOMPLETE;
            continue;
        }
        fail(0);
        closeConnection(sock);
        return -AWN_E_DISCONNECTED;
    }
    return 0;
}

int TcpCreateBroadcastSocket(uint32_t address)
{
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return fail(-AWN_E_SOCKET);
    int on = 1;
    sockaddr_in local = ipv4Address(address);
    local.sin_port = 0;
    if (setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0
        || bind(sock, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        fail(0);
        close(sock);
        return -AWN_E_SOCKET;
    }
    return sock;
}

void TcpCloseBroadcastSockets()
{
    for (int i = 0; i < g_ifCount; ++i) {
        close(g_ifSocket[i]);
        g_ifSocket[i] = -1;
    }
    g_ifCount = 0;
}

// One broadcast socket for each local IPv4 address, up to 10.
int TcpGetInterfaces()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return fail(-AWN_E_SOCKET);
    int rc = 0;
    for (ifaddrs *ifa = list; ifa && g_ifCount < kMaxInterfaces; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET)
            continue;
        uint32_t address = reinterpret_cast<sockaddr_in *>(ifa->ifa_addr)->sin_addr.s_addr;
        int sock = TcpCreateBroadcastSocket(address);
        if (sock < 0) {
            rc = sock;
            break;
        }
        g_ifSocket[g_ifCount] = sock;
        ++g_ifCount;
    }
    freeifaddrs(list);
    return rc;
}

int TcpSendRequest(int sock, const char *request, size_t length, uint32_t to)
{
    sockaddr_in target = ipv4Address(to);
    ssize_t n = sendto(sock, request, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&target), sizeof target);
    return n < 0 ? fail(-1) : 0;
}

// Sends the request from every interface socket; a host that cannot reach
// the broadcast address tries the local machine instead.
int TcpBroadcastRequest()
{
    char request[64];
    int length = std::snprintf(request, sizeof request, "%s from %.*s", kRequest,
                               static_cast<int>(sizeof g_TcpClientName - 1), g_TcpClientName);
    for (int i = 0; i < g_ifCount; ++i) {
        if (TcpSendRequest(g_ifSocket[i], request, static_cast<size_t>(length), INADDR_BROADCAST) == 0)
            continue;
        if (errno != EHOSTUNREACH && errno != EADDRNOTAVAIL)
            return -AWN_E_DISCONNECTED;
        TcpSendRequest(g_ifSocket[i], request, static_cast<size_t>(length), htonl(INADDR_LOOPBACK));
    }
    return 0;
}

// The token that follows `key` in the datagram, copied up to the next white
// space (a reply may end its line with CR LF) into `out` (terminated, cut to
// `size` - 1); false when `key` is absent.
bool findToken(const char *data, int length, const char *key, char *out, size_t size)
{
    size_t keyLen = std::strlen(key);
    const void *hit = memmem(data, static_cast<size_t>(length), key, keyLen);
    if (!hit)
        return false;
    const char *p = static_cast<const char *>(hit) + keyLen;
    const char *end = data + length;
    size_t n = 0;
    while (p < end && !std::strchr(" \t\r\n\v\f", *p) && n + 1 < size)
        out[n++] = *p++;
    out[n] = '\0';
    return true;
}

// Waits for manager replies on the discovery sockets and takes the first.
int awaitReply()
{
    Deadline deadline(g_discoveryTimeoutMs / 1000 * 1000);
    pollfd fds[kMaxInterfaces];
    for (int i = 0; i < g_ifCount; ++i)
        fds[i] = {g_ifSocket[i], POLLIN, 0};
    for (;;) {
        if (waitReady(fds, static_cast<nfds_t>(g_ifCount), deadline) <= 0)
            return -AWN_E_TIMEOUT;
        for (int i = 0; i < g_ifCount; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP)))
                continue;
            char data[kDatagramMax];
            sockaddr_in from = {};
            socklen_t fromLen = sizeof from;
            ssize_t n = recvfrom(fds[i].fd, data, sizeof data, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
            if (n < 0)
                return fail(-AWN_E_READ_BROADCAST);
            uint32_t address = from.sin_addr.s_addr;
            int rc = TcpParseDiscoveryReply(data, static_cast<int>(n), &address);
            if (rc <= 0) {
                g_manager = rc == 0 ? address : 0;
                return rc;
            }
        }
    }
}

int TcpDiscoverManager()
{
    int rc = TcpGetInterfaces();
    if (rc == 0)
        rc = TcpBroadcastRequest();
    if (rc == 0)
        rc = awaitReply();
    TcpCloseBroadcastSockets();
    return rc;
}

// Connects within a bounded time: a manager that does not answer must not
// hold the caller for the system's long TCP time-out.
int connectBounded(int sock, const sockaddr_in &to)
{
    int flags = fcntl(sock, F_GETFL);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(-AWN_E_CONNECT);
    int rc = connect(sock, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    if (rc != 0 && errno == EINPROGRESS) {
        if (waitOne(sock, POLLOUT, Deadline(kConnectTimeoutMs)) <= 0) {
            errno = ETIMEDOUT;
        } else {
            int error = 0;
            socklen_t len = sizeof error;
            getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &len);
            errno = error;
            rc = error == 0 ? 0 : -1;
        }
    }
    if (rc != 0)
        return fail(-AWN_E_CONNECT);
    return fcntl(sock, F_SETFL, flags) == 0 ? 0 : fail(-AWN_E_CONNECT);
}

int TcpOpenConnection()
{
    MutexLock(&g_tcpMutex);
    int rc = g_manager == 0 ? TcpDiscoverManager() : 0;
    MutexUnlock(&g_tcpMutex);
    if (rc < 0)
        return rc;

    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return fail(-AWN_E_SOCKET);
    linger lg = {1, 1};
    if (setsockopt(sock, SOL_SOCKET, SO_LINGER, &lg, sizeof lg) != 0)
        rc = fail(-AWN_E_LINGER);
    else
        rc = connectBounded(sock, ipv4Address(g_manager));
    int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    if (rc < 0) {
        close(sock);
        return rc;
    }
    return sock;
}

// Sends all `length` bytes: 0, -22 (socket open) or -19 (socket closed).
int TcpSendAll(int sock, const char *bytes, int length, const Deadline &deadline)
{
    return transferAll(sock, length, POLLOUT, deadline, [&](int done) {
        return send(sock, bytes + done, static_cast<size_t>(length - done), MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

// Receives exactly `length` bytes: 0, -22 (socket open) or -19 (socket
// closed, also when the peer closed).
int TcpReceiveAll(int sock, char *bytes, int length, const Deadline &deadline)
{
    return transferAll(sock, length, POLLIN, deadline, [&](int done) -> ssize_t {
        ssize_t n = recv(sock, bytes + done, static_cast<size_t>(length - done), MSG_DONTWAIT);
        if (n == 0)
            errno = ECONNRESET; // the peer closed: not a wait
        return n == 0 ? -1 : n;
    });
}

// The common checks of send and receive.
int checkTransfer(int sock, const void *buffer, int length)
{
    if (sock == -1)
        return -AWN_E_NOT_CONNECTED;
    if (length < 0 || !buffer)
        return -AWN_E_PARAM;
    return 0;
}

} // namespace

int TcpParseDiscoveryReply(const char *data, int length, unsigned int *address)
{
    const int replyLen = sizeof kReply - 1;
    if (!data || length < replyLen || std::memcmp(data, kReply, replyLen) != 0)
        return 1;
    char token[kDatagramMax + 1];
    if (findToken(data, length, " V ", token, sizeof token)) {
        // The whole major version: "10" is newer than 5, no digit is too old.
        long major = 0;
        int digits = 0;
        for (const char *p = token; *p >= '0' && *p <= '9'; ++p, ++digits)
            major = major < 1000 ? major * 10 + (*p - '0') : major;
        if (digits == 0 || major <= 4)
            return -AWN_E_OUTDATED;
    }
    in_addr named;
    if (findToken(data, length, " P ", token, sizeof token) && inet_pton(AF_INET, token, &named) == 1 && address)
        *address = named.s_addr;
    return 0;
}

int AwnInitCommunication(int mode, const char *address, int timeoutMs, int extra)
{
    g_commMutexFlag = true;
    if (mode < 0 || mode >= AWN_MODE_COUNT || (address && std::strlen(address) > kAddressMax))
        return -AWN_E_PARAM;
    g_extra = extra;
    if (!g_drivers[mode]) {
        g_mode = -1;
        return -AWN_E_NOT_COMPILED;
    }
    MutexLock(&g_commMutex);
    g_mode = mode;
    std::strcpy(g_address, address ? address : "");
    int rc = g_drivers[mode]->Init(address, timeoutMs, g_extra);
    MutexUnlock(&g_commMutex);
    return rc;
}

int CommGetMode(void)
{
    int mode = g_mode;
    return mode >= 0 ? mode : -AWN_E_NOT_INITIALIZED;
}

const char *CommGetAddress(void)
{
    const AWN_COMM_DRIVER *driver = currentDriver();
    if (!driver)
        return nullptr;
    return driver->GetPeerAddress ? driver->GetPeerAddress() : g_address;
}

const char *AwnGetManagerAddress(void)
{
    return CommGetAddress();
}

int CommConnect(void)
{
    const AWN_COMM_DRIVER *driver = currentDriver();
    return driver ? driver->Connect() : -AWN_E_NOT_INITIALIZED;
}

int CommDisconnect(int sock)
{
    const AWN_COMM_DRIVER *driver = currentDriver();
    return driver ? driver->Disconnect(sock) : -AWN_E_NOT_INITIALIZED;
}

int CommGetLastError(void)
{
    const AWN_COMM_DRIVER *driver = currentDriver();
    return driver ? driver->GetLastError() : -AWN_E_NOT_INITIALIZED;
}

int CommSend(int sock, const void *buffer, int length, int timeoutSec)
{
    const AWN_COMM_DRIVER *driver = currentDriver();
    return driver ? driver->Send(sock, buffer, length, timeoutSec) : -AWN_E_NOT_INITIALIZED;
}

int CommReceive(int sock, void *buffer, int length, int timeoutSec)
{
    const AWN_COMM_DRIVER *driver = currentDriver();
    return driver ? driver->Receive(sock, buffer, length, timeoutSec) : -AWN_E_NOT_INITIALIZED;
}

int CommExit(void)
{
    MutexLock(&g_commMutex);
    if (const AWN_COMM_DRIVER *driver = currentDriver())
        driver->Exit();
    g_mode = -1;
    g_commMutexFlag = false;
    MutexUnlock(&g_commMutex);
    return 0;
}

int AwnGetVersionMajor(void)
{
    return kVersionMajor;
}

int AwnGetVersionMinor(void)
{
    return kVersionMinor;
}

void AwnSetDriver(const AWN_COMM_DRIVER *driver)
{
    g_drivers[AWN_MODE_TCP] = driver ? driver : &kTcpDriver;
}

int TcpInit(const char *address, int timeoutMs, int /*extra*/)
{
    g_tcpMutexFlag = true;
    g_manager = 0;
    if (timeoutMs != 0)
        g_discoveryTimeoutMs = timeoutMs;
    if (address) {
        in_addr parsed;
        if (inet_pton(AF_INET, address, &parsed) != 1)
            return -AWN_E_PARAM;
        g_manager = parsed.s_addr;
    }
    return 0;
}

int TcpConnect(void)
{
    return TcpOpenConnection();
}

int TcpDisconnect(int sock)
{
    if (sock == -1)
        return -AWN_E_NOT_CONNECTED;
    MutexLock(&g_tcpMutex);
    MutexUnlock(&g_tcpMutex);
    return closeConnection(sock);
}

int TcpGetLastError(void)
{
    return g_lastError;
}

int TcpSend(int sock, const void *buffer, int length, int timeoutSec)
{
    int rc = checkTransfer(sock, buffer, length);
    if (rc < 0)
        return rc;
    Deadline deadline(secondsToMs(timeoutSec));
    if (waitOne(sock, POLLOUT, deadline) <= 0)
        return timeoutSec != 0 ? -AWN_E_TIMEOUT : -AWN_E_SEND;
    if (timeoutSec == 0)
        return 0;
    return TcpSendAll(sock, static_cast<const char *>(buffer), length, deadline);
}

int TcpReceive(int sock, void *buffer, int length, int timeoutSec)
{
    int rc = checkTransfer(sock, buffer, length);
    if (rc < 0)
        return rc;
    Deadline deadline(secondsToMs(timeoutSec));
    if (waitOne(sock, POLLIN, deadline) <= 0)
        return timeoutSec != 0 ? -AWN_E_TIMEOUT : -AWN_E_RECEIVE;
    if (timeoutSec == 0)
        return sock;
    rc = TcpReceiveAll(sock, static_cast<char *>(buffer), length, deadline);
    return rc < 0 ? rc : sock;
}

const char *TcpGetPeerAddress(void)
{
    static thread_local char text[INET_ADDRSTRLEN];
    in_addr address;
    address.s_addr = g_manager;
    return inet_ntop(AF_INET, &address, text, sizeof text);
}

int TcpExit(void)
{
    g_tcpMutexFlag = false;
    return 0;
}
