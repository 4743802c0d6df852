#pragma once
// Services of the workshop-network library: each service is announced to
// and opened at the network manager over a connection of its own.
//
// Handles are 1..64. Operations return 0 or a positive value on success and
// the negated library error number (awnerror.h) on failure.
//
// Threads: the library locks its service table only while it looks up or
// changes a slot; sending and receiving on a service run unlocked. So one
// service must never be used from two threads at once, and closing a
// service (AwnCloseService, AwnCloseAllServices) while another thread sends
// or receives on it is not safe: that thread may use a freed buffer or a
// socket number that already names another file. Stop the thread that
// polls a service before anything else touches that service. Different
// services may be used from different threads, but only one file transfer
// at a time: the temporary file names (TempFileName) and the absolute path
// of a sent file (AbsolutePath) lie in unguarded static buffers.

#include "awnrecords.h"

#include <ctime>

// Announces a service to the manager ('I'): 0 or an error; no connection is
// kept. `optionA` '0'..'2', `optionB` '0'..'3', `count` 0..9; `key` (at most
// 20 characters) and `description` may be NULL; `time` is sent only when
// `flag` is '2'; `codepage` (NULL or "" for none) ends the description field.
// -1 for a bad argument.
int AwnAnnounceService(const char *name, const char *id, char optionA, char optionB, int count,
                       const char *key, char flag, time_t time, const char *description, const char *codepage);

// Opens a service ('C') over a new connection: its handle 1..64, or an error
// (-12 with every slot in use). Opening a name and id that are open already
// gives the same handle; its old connection is closed.
int AwnOpenService(const char *name, const char *id, char optionA, char optionB, int count,
                   const char *key, char flag, time_t time, const char *description, const char *codepage);

// Sends a query ('Q') service telegram on the service's connection: 0, -13
// for an unknown handle, or a transport error.
int AwnQueryService(int handle);

// Sends the close telegram, disconnects and frees the slot. The send error
// when there was one, else the disconnect result; -13 for an unknown handle.
int AwnCloseService(int handle);

// Closes every open service: the last non-zero close result, else 0.
int AwnCloseAllServices(void);

// Makes `id` (1..10 characters) the receiver of the service's later
// telegrams: 0, -13 unknown handle, -1 bad id.
int AwnSetServiceId(int handle, const char *id);

// The service's receiver becomes the id given at open again: 0 or -13.
int AwnRestoreServiceId(int handle);

// Sends a request telegram with `requestChar` (`time` goes with '2' only):
// 0, -13 for an unknown handle, or a transport error.
int AwnSendRequest(int handle, char requestChar, time_t time);

// Sends a message telegram: 0, -13 unknown handle, -1 for a severity other
// than '1'..'9', 'E', 'F', 'M', 'W', or a transport error.
int AwnSendMessage(int handle, const char *text, char severity, int number);

// The service's last received message, NULL for none or an unknown handle.
// It stays until freed or the service is closed.
AWN_MESSAGE *AwnGetMessage(int handle);

// Frees the service's message: 0, or -13 for an unknown handle.
int AwnFreeMessage(int handle);
