#pragma once
// Transport of the workshop-network library: the communication front end.
// The TCP transport (mode 0) finds the network manager by UDP broadcast and
// moves bytes over TCP connections to it with bounded waits.
//
// Every operation returns 0 or a positive value on success and the negated
// library error number (awnerror.h) on failure. Time-outs of sends and
// receives are in seconds; a negative one waits without limit.

// Transport mode of AwnInitCommunication: TCP. The serial modes 1 and 2
// are not in this build.
#define AWN_MODE_TCP 0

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
