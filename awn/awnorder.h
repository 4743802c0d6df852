#pragma once
// Workshop orders (subtype '5') and their vehicle data (subtype '3') of the
// workshop-network library: the record's two wire layouts in the 1847-byte
// data area of a data telegram, sending, receiving and querying orders, and
// the order state.

#include "awnrecords.h"

#include <ctime>

// Sends `rec` as a data telegram (data kind 'D'; the order or vehicle fields
// in 1847 bytes of data for subtypes '5' and '3', no data for any other),
// then copies the head as sent (version, sender, receiver, time) back into
// `rec`. 0 or a negative error.
int AwnSendOrder(int handle, AWN_C_CUSTSERV *rec);

// Receives the next telegram of the service (AwnReceive) into `rec`, which
// is zeroed first: the head, and the fields of the subtype's layout that the
// telegram's version carries (the others stay empty). With a zero time-out
// it only probes (0 = something waits, -18 = nothing) and `rec` may be NULL.
int AwnReceiveOrder(int handle, AWN_C_CUSTSERV *rec, int timeoutSec, char requestChar, time_t requestTime);

// AwnSendOrderQueryEx without key 3, location and order text 10.
int AwnSendOrderQuery(int handle, const char *orderKey, int number, const char *did);

// Queries orders: type 'Q', subtype '5', time 0, `number` (-5: any), key 5 =
// `orderKey` or "**********" for NULL, and key 3, `DId`, `DLoc` and order
// text 10 when given. -1 for a text longer than its field, or a send error.
int AwnSendOrderQueryEx(int handle, const char *orderKey, int number, const char *did, const char *key3,
                        const char *dloc, const char *text10);

// The state of an order from its state character, start and end time and
// type: ' ' new, 'A' active, 'F' finished, 'I' interrupted, '!' or 'T', and
// 'U' for an inconsistent order or a record that is not an order.
char AwnGetOrderState(const AWN_C_CUSTSERV *rec);

// Sets the state of an order with the times and type that go with it (' '
// also empties the location and the operator): 0, or -1 for a record that
// is not an order or a state other than ' ', '!', 'A', 'F', 'I', 'T'.
int AwnSetOrderState(AWN_C_CUSTSERV *rec, char state);
