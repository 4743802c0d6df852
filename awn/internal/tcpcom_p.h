#pragma once
// The driver table behind the communication front end, and the TCP driver
// (mode 0) that fills its column. Not part of the library's interface.

#include "tcpcom.h"

// TCP port of the network manager, for discovery and connections.
#define AWN_TCP_PORT 23232

// Transport modes in the driver table: TCP, and two serial transports
// that this build lacks.
#define AWN_MODE_COUNT 3

// The driver operations of one transport mode, in table order.
typedef struct AWN_COMM_DRIVER
{
    int (*Init)(const char *address, int timeoutMs, int extra);
    int (*Connect)(void);
    int (*Disconnect)(int sock);
    int (*GetLastError)(void);
    int (*Send)(int sock, const void *buffer, int length, int timeoutSec);
    int (*Receive)(int sock, void *buffer, int length, int timeoutSec);
    const char *(*GetPeerAddress)(void);
    int (*Exit)(void);
} AWN_COMM_DRIVER;

// TCP driver operations.

// Resets the manager address to unknown, or sets it from the dotted `address`
// (-1 when invalid); a non-zero `timeoutMs` becomes the discovery wait.
int TcpInit(const char *address, int timeoutMs, int extra);

// Opens a TCP connection to the manager: the socket or an error.
int TcpConnect(void);

// Shuts down and closes `sock`: 0, -13 for socket -1, -43 or -10.
int TcpDisconnect(int sock);

// The errno of the last failed system call of the driver.
int TcpGetLastError(void);

// See CommSend and CommReceive.
int TcpSend(int sock, const void *buffer, int length, int timeoutSec);
int TcpReceive(int sock, void *buffer, int length, int timeoutSec);

// The manager's address in dotted form.
const char *TcpGetPeerAddress(void);

// Forgets the driver's lock bookkeeping. Returns 0.
int TcpExit(void);

// The name this client gives in the discovery request ("tcpcom" at load),
// writable: at most 11 characters and the terminating zero.
extern char g_TcpClientName[12];

// Reads one discovery datagram of `length` bytes. A manager's reply ("AWN-NETMAN"
// first) gives 0 and, when it names an address after " P ", stores that in
// `*address` (network order, left alone otherwise); an outdated manager gives
// -47; any other datagram gives 1 (not a reply, keep waiting).
int TcpParseDiscoveryReply(const char *data, int length, unsigned int *address);
