#pragma once
// Test seams of the workshop-network library: the clock it reads and sets
// and the transport driver. Its sources read them; only tests and fuzz
// targets call the setters, never the device.

#include <ctime>

#include "tcpcom_p.h"

// The library's "now": every current time written into a field, the order
// state stamps and the XML writer's creation comment take it from here.
typedef time_t (*AwnTimeSource)(void);

// Replaces the clock the library reads; NULL restores time().
void AwnSetTimeSource(AwnTimeSource fn);

// The current time as the library sees it.
time_t AwnNow(void);

// Sets the system clock to a time in seconds; 0 on success, -1 on failure.
typedef int (*AwnClockSetter)(time_t);

// Replaces what SetSystemTime calls to move the clock (tests run as root and
// must never move the machine's clock); NULL restores settimeofday.
void AwnSetClockSetter(AwnClockSetter fn);

// The operation that SetSystemTime calls.
int AwnSetClock(time_t t);

// Replaces the driver operations of the TCP mode (0) with `driver` (kept by
// pointer); NULL restores the TCP driver. The table is read on every call, so
// a memory transport installed here serves AwnInitCommunication, CommConnect,
// CommSend and the rest.
void AwnSetDriver(const AWN_COMM_DRIVER *driver);
