#pragma once
// Telegrams of the workshop-network library: data telegrams ('S') sent and
// received on a service, and queries. Receiving also acts on what else the
// manager sends (messages, time, echo, file blocks).

#include "awnrecords.h"

#include <ctime>

// Sends `t` as a data telegram of the service: kind 'S', version "03.00",
// the service's name and id as sender and receiver, and, unless the type is
// 'Q' or 'D', the current time (all written back into `t`). Data kind 'F'
// (the data is a path) or 'E' (the path stands at data byte 1049) sends the
// file's blocks after it and returns the number of file bytes sent.
// Otherwise 0. -13 unknown handle; an encoding error sends nothing.
int AwnSendData(int handle, AWN_TELEGRAM *t);

// Sends a query (type 'Q', data kind 'D', no data) of `subtype` with
// `number` and `time`. Subtypes '1'..'5' and 'M' carry `key` in their key
// field, or all '*' for a NULL key; 'C', 'K', 'V' carry none. 0, -1 for any
// other subtype or a key longer than its field, or a send error.
int AwnSendQuery(int handle, char subtype, const char *key, int number, time_t time);

// AwnSendQuery with number 0.
int AwnSendDataQuery(int handle, char subtype, const char *key, time_t time);

// Receives the next telegram of the service into `t`, waiting up to
// `timeoutSec` seconds (negative: no limit). Unless a request is outstanding,
// one with `requestChar` (and `requestTime` for '2') is sent first. A kept
// telegram is returned first. With a zero time-out it only probes: 0 when a
// telegram waits, -18 when none does, `t` untouched. Otherwise `t` is zeroed
// first; results: 0 for a data telegram in `t` (an answered echo too), -37
// for a stored message (AwnGetMessage), -20 for a telegram that is foreign
// or not for the client, -19 when the connection is gone, or another error.
int AwnReceive(int handle, AWN_TELEGRAM *t, int timeoutSec, char requestChar, time_t requestTime);
