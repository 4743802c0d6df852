/*
 * Replaces the network with an in-memory driver, so that a test plays the peer through plain
 * function calls. The library's sends collect in one string per connection, and its receives
 * consume another that the test fills. Both sides share one global table keyed by socket number,
 * which has no lock. memInstall must come before the first connect, since it empties that table
 * and restarts the numbering.
 */
#include "memtransport.h"

#include "awnerror.h"
#include "awnseams.h"

#include <map>

namespace awntest {

namespace {

// closed is the library's side: set by a disconnect, or by a send or receive that meets the peer's
// close. The entry stays in the table afterwards, so what was sent can still be read.
struct MemConnection
{
    std::string incoming;
    std::string sent;
    bool peerClosed = false;
    bool closed = false;
};

const int kFirstSocket = 100;

std::map<int, MemConnection> g_conns;
int g_nextSocket = kFirstSocket;
int g_failConnect = 0;
MemResponder g_responder;

// The open connection `sock`, or NULL.
MemConnection *openConnection(int sock)
{
    auto it = g_conns.find(sock);
    return it == g_conns.end() || it->second.closed ? nullptr : &it->second;
}

int checkArgs(int sock, const void *buffer, int length)
{
    if (sock == -1)
        return -AWN_E_NOT_CONNECTED;
    if (!buffer || length < 0)
        return -AWN_E_PARAM;
    return 0;
}

int memInit(const char *, int, int)
{
    return 0;
}

int memConnect()
{
    if (g_failConnect != 0) {
        int rc = g_failConnect;
        // The error is used up here, so the following connect succeeds.
        g_failConnect = 0;
        return rc;
    }
    int sock = g_nextSocket++;
    g_conns[sock] = MemConnection();
    return sock;
}

int memDisconnect(int sock)
{
    if (sock == -1)
        return -AWN_E_NOT_CONNECTED;
    MemConnection *c = openConnection(sock);
    if (!c)
        return -AWN_E_DISCONNECT;
    c->closed = true;
    return 0;
}

int memLastError()
{
    return 0;
}

int memSend(int sock, const void *buffer, int length, int timeoutSec)
{
    int rc = checkArgs(sock, buffer, length);
    if (rc < 0)
        return rc;
    MemConnection *c = openConnection(sock);
    if (!c || c->peerClosed) {
        if (c)
            c->closed = true;
        return -AWN_E_DISCONNECTED;
    }
    // A zero timeout only probes the connection: nothing is recorded and the responder is not
    // called.
    if (timeoutSec == 0)
        return 0;
    std::string bytes(static_cast<const char *>(buffer), static_cast<size_t>(length));
    c->sent += bytes;
    // The bytes are recorded before this call, so a responder can already see them in memSent and
    // may queue a reply for the next receive.
    if (g_responder)
        g_responder(sock, bytes);
    return 0;
}

int memReceive(int sock, void *buffer, int length, int timeoutSec)
{
    int rc = checkArgs(sock, buffer, length);
    if (rc < 0)
        return rc;
    MemConnection *c = openConnection(sock);
    if (!c)
        return -AWN_E_DISCONNECTED;
    // A peer's close counts as readable, so a probe succeeds and the receive after it reports the
    // end.
    bool readable = !c->incoming.empty() || c->peerClosed;
    if (timeoutSec == 0)
        return readable ? sock : -AWN_E_RECEIVE;
    // Nothing ever waits: an empty queue is an immediate timeout.
    if (!readable)
        return -AWN_E_TIMEOUT;
    // Short data is consumed too: with 3 bytes queued and 4 wanted, the 3 are copied and removed,
    // and the result is an error. With 10 queued, 6 remain for the next call.
    size_t n = std::min(c->incoming.size(), static_cast<size_t>(length));
    c->incoming.copy(static_cast<char *>(buffer), n);
    c->incoming.erase(0, n);
    if (n == static_cast<size_t>(length))
        return sock;
    if (c->peerClosed) {
        c->closed = true;
        return -AWN_E_DISCONNECTED;
    }
    return -AWN_E_INCOMPLETE;
}

const char *memPeerAddress()
{
    return "127.0.0.1";
}

int memExit()
{
    return 0;
}

const AWN_COMM_DRIVER kMemDriver = {memInit, memConnect, memDisconnect, memLastError,
                                    memSend, memReceive, memPeerAddress, memExit};

} // namespace

void memInstall()
{
    g_conns.clear();
    g_nextSocket = kFirstSocket;
    g_failConnect = 0;
    g_responder = nullptr;
    AwnSetDriver(&kMemDriver);
}

void memRemove()
{
    AwnSetDriver(nullptr);
    g_conns.clear();
    g_responder = nullptr;
}

void memFailNextConnect(int error)
{
    g_failConnect = error;
}

int memLastSocket()
{
    // A failed connect takes no number, so it leaves this result unchanged.
    return g_nextSocket == kFirstSocket ? -1 : g_nextSocket - 1;
}

void memQueue(int sock, const std::string &bytes)
{
    // Queue only after the connect: memConnect replaces the entry under its number, and earlier
    // bytes would be lost.
    g_conns[sock].incoming += bytes;
}

std::string memSent(int sock)
{
    auto it = g_conns.find(sock);
    return it == g_conns.end() ? std::string() : it->second.sent;
}

void memClosePeer(int sock)
{
    g_conns[sock].peerClosed = true;
}

bool memClosedByLibrary(int sock)
{
    auto it = g_conns.find(sock);
    return it != g_conns.end() && it->second.closed;
}

void memSetResponder(MemResponder responder)
{
    g_responder = std::move(responder);
}

} // namespace awntest
