#pragma once
// Transport of the workshop-network library: a communication front end that
// dispatches through a table of driver operations by transport mode, and the
// TCP driver (mode 0) that finds the network manager by UDP broadcast and
// moves bytes over TCP connections to it with bounded waits.
//
// Every operation returns 0 or a positive value on success and the negated
// library error number (awnerror.h) on failure. Time-outs of sends and
// receives are in seconds; a negative one waits without limit.

// TCP port of the network manager, for discovery and connections.
#define AWN_TCP_PORT 23232

// Transport modes: TCP, and two serial transports that this build lacks.
#define AWN_MODE_TCP 0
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

// Initialises transport `mode` with the manager `address` (dotted IPv4; NULL
// = find it by discovery), the discovery wait `timeoutMs` (0 keeps the
// current one, 3000 at load) and `extra` (kept, passed to the driver).
// -1 for a bad mode or an address text over 255 characters, -35 for the
// serial modes, else the driver's init result (-1 for an address text that
// is no dotted IPv4 address, "" included).
int AwnInitCommunication(int mode, const char *address, int timeoutMs, int extra);

// The current mode, or -23 when not initialised.
int CommGetMode(void);

// The manager address text: the driver's peer address when it has one, else
// the address given to init; NULL when not initialised.
const char *CommGetAddress(void);

// The manager's dotted IPv4 address ("0.0.0.0" while unknown); NULL when not
// initialised.
const char *AwnGetManagerAddress(void);

// Opens a connection to the manager (discovering it first when unknown): the
// connected socket, or -23 / a transport error.
int CommConnect(void);

// Shuts down and closes `sock`; -23 when not initialised.
int CommDisconnect(int sock);

// The system error number of the driver's last failed call; -23 when not
// initialised.
int CommGetLastError(void);

// Sends all `length` bytes within `timeoutSec`: 0, or -23 / a transport error.
// A zero time-out only checks writability (-5 when not writable).
int CommSend(int sock, const void *buffer, int length, int timeoutSec);

// Receives exactly `length` bytes within `timeoutSec` and returns `sock`.
// With a zero time-out it only probes: `sock` when data waits (nothing is
// consumed), -18 when none does.
int CommReceive(int sock, void *buffer, int length, int timeoutSec);

// Ends the transport: runs the driver's exit and forgets the mode. Returns 0.
int CommExit(void);

// The library's version, 6.0.
int AwnGetVersionMajor(void);
int AwnGetVersionMinor(void);

// TCP driver (mode 0), reached through the table above.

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
