#pragma once
// A memory transport for unit tests and fuzz targets: installed as the
// library's TCP driver, it serves CommConnect, CommSend and CommReceive from
// byte queues instead of sockets, so the telegram layer runs without a
// network. Receives never wait: what is not queued is a time-out (-6), a
// probe that finds nothing gives -18, a part of the wanted length gives -22.

#include <functional>
#include <string>

namespace awntest {

// Installs the memory transport as the TCP mode's driver and forgets every
// earlier connection; memRemove restores the real TCP driver.
void memInstall();
void memRemove();

// The next connect fails with `error` (a negative library error); 0 clears.
void memFailNextConnect(int error);

// The socket number of the last connection made (-1 before any).
int memLastSocket();

// Queues bytes that the manager sends on `sock`.
void memQueue(int sock, const std::string &bytes);
// Everything the library sent on `sock`.
std::string memSent(int sock);
// The manager closes `sock`: once the queue is drained, receives and sends
// close the connection and give -19.
void memClosePeer(int sock);
// True when the library has closed `sock` (disconnect or -19).
bool memClosedByLibrary(int sock);

// Called after every send with the connection and the bytes sent, so a test
// can queue the manager's answer.
using MemResponder = std::function<void(int sock, const std::string &bytes)>;
void memSetResponder(MemResponder responder);

} // namespace awntest
