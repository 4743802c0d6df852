#pragma once
// Services of the workshop-network library: the table of 64 slots, each a
// service announced to and opened at the network manager over a connection
// of its own, with its wire buffers, its kept telegram and its message.
//
// Handles are 1..64 (slot n). Operations return 0 or a positive value on
// success and the negated library error number (awnerror.h) on failure.

#include "awnrecords.h"

#include <cstdio>
#include <ctime>

#define AWN_SERVICE_COUNT 64
#define AWN_SERVICE_TELEGRAM_SIZE 159 // 'L' telegram
#define AWN_REQUEST_SIZE 55           // 'R' telegram
#define AWN_MESSAGE_SIZE 125          // 'E' telegram
#define AWN_HEADER_SIZE 40
#define AWN_SEND_TIMEOUT 5 // seconds

// One slot of the service table. A slot is in use while Name and Id are both
// non-empty.
typedef struct AWN_SERVICE
{
    char Name[11];
    char Id[11];      // receiver of the service's telegrams
    char SavedId[11]; // the id given at open
    char *Kept;       // kept telegram, AWN_BUFFER_SIZE bytes
    int KeptLength;
    char *Buffer;     // receive buffer, AWN_BUFFER_SIZE bytes
    int Count;        // bytes in Buffer
    int RequestOutstanding;
    AWN_MESSAGE *Message;
    int Socket;       // -1 once the connection is gone
    int FileReceive;  // a file reception runs
    FILE *File;       // target of the file reception
    char FilePath[512];
} AWN_SERVICE;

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

// Internal interface of the telegram and file-transfer layers.

// The slot of `handle`, NULL for a handle outside 1..64 or a free slot.
AWN_SERVICE *ServiceGet(int handle);

// The handle of the open service `name` / `id`, else a new slot for it
// (buffers blanked, one request counted as outstanding, no socket): the
// handle, -1 for names over 10 characters, -12 when the table is full.
int ServiceFindOrAlloc(const char *name, const char *id);

// Frees slot `index` (its buffers and message; an open file is closed, a
// partly received one deleted). The socket is left alone. 0 or -1.
int ServiceFree(int index);

// Closes the file of a running or ended file reception; a file that has not
// arrived whole is deleted.
void ServiceCloseFile(AWN_SERVICE *slot);

// The first slot in use with socket `sock`, NULL when none.
AWN_SERVICE *ServiceGetBySocket(int sock);

// Sends `length` bytes on the slot's connection within `timeoutSec`. A
// closed connection gives -19 without touching any descriptor; when the
// transport closes it (-19), the slot forgets its socket.
int ServiceSend(AWN_SERVICE *slot, const void *bytes, int length, int timeoutSec);

// Receives `length` bytes from the slot's connection the same way: the
// socket the data came on (a probe with a zero time-out reads nothing), or
// an error.
int ServiceReceive(AWN_SERVICE *slot, void *bytes, int length, int timeoutSec);

// Appends `n` bytes from the connection to the receive buffer (5 s): 0, -17
// when they would not fit, or the receive error.
int ServiceReadMore(AWN_SERVICE *slot, int n);

// Reads and drops whatever arrives within 2 s, at most 2048 bytes, so that
// the stream realigns after a telegram it cannot frame.
void ServiceDrain(AWN_SERVICE *slot);

// Sends a request telegram on the slot and counts it as outstanding: 0 or
// the send error.
int ServiceSendRequest(AWN_SERVICE *slot, char requestChar, time_t time);

// Stores the message telegram in `wire` as the slot's message (allocated
// once): 0, or -33 without memory.
int MessageStore(AWN_SERVICE *slot, const char *wire);

// Blanks the 40-byte header at `wire` and writes kind, version "03.00",
// sender, receiver (each left blank when NULL) and `time`.
void TelegramSetHeader(char *wire, char kind, const char *sender, const char *receiver, time_t time);
