#pragma once
// Service table of the workshop-network library: 64 slots, each with its
// connection, its wire buffers, its kept telegram and its message. Used by
// the telegram and file-transfer layers; not part of the library's
// interface.

#include "awnservice.h"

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
