#pragma once
// libQuorix: the client library of the device's message broker, as the GUI
// program and the update daemon call it. One connection per process.
//
// Messages are addressed by (application id, message id) pairs, passed as
// arrays of two u32 words. Buffer-pool messages (camera frames) are copied
// into a small ring of mapped slots per stream and handed to the buffer
// callback; every other message goes to the message callback.

#include "msgheader.h"

#include <cstdint>

extern "C" {

// Called on the thread of Quorix_HandleIncomingData for each message; the
// payload is null exactly when header->payloadSize is 0 and is valid only
// during the call.
typedef void (*Quorix_MessageCallback)(sMsgHeader_t *header, void *payload);
// Called after a send that failed: the failed message's id and the number of
// failed sends of this connection so far.
typedef void (*Quorix_StatusCallback)(unsigned transactionId, unsigned failedCount);
// Called for buffer-pool messages; the buffer stays valid and unchanged at
// least until a later frame of the same pair has been delivered, and stays
// mapped until QXBP_FreeBufferPool. Null when the payload size is 0.
typedef void (*QXBP_BufferCallback)(sMsgHeader_t *header, const void *buffer);

// Connects to the broker at QUORIX_SOCKET (else the device path
// "/run/quorix.sock"). Returns a non-blocking, close-on-exec descriptor >= 3
// that becomes readable when messages wait, or -1 (no broker, or a connection
// already open; a path that cannot name a socket is reported on standard
// error).
int Quorix_ConnectToQuorix(Quorix_MessageCallback messageCallback, Quorix_StatusCallback statusCallback);

// Subscribes to `count` pairs. 1 when the request was written completely,
// else 0 (no live connection, count 0 or null pairs).
int Quorix_SubscribeToMsgIds(uint32_t count, const uint32_t (*msgIds)[2]);

// Unsubscribes `count` pairs, ordinary and buffer-pool ones alike; 1 / 0 as
// Quorix_SubscribeToMsgIds. Frames of a buffer-pool pair that the broker sent
// before it handled the request still reach the buffer callback; what comes
// of the pair after the broker has confirmed the request is dropped until the
// pair is subscribed again.
int Quorix_Unsubscribe(uint32_t count, const uint32_t (*msgIds)[2]);

// Sends one message: the filled header (sync word QUORIX_SYNC_WORD, payload
// size at most 8 MiB) and its payload (may be null when the size is 0). Safe
// from any thread at once. Returns 28 + payload size on success, fewer bytes
// when the connection broke during the write, -1 without a live connection or
// for an invalid header.
int Quorix_SendMsg(sMsgHeader_t *header, const void *payload);

// Reads what is pending and dispatches every complete message on the calling
// thread before returning. > 0 on success, 0 when the broker closed the
// connection (or it was already dead), < 0 once on a protocol error (the
// connection is dead afterwards). Library locks are not held during callbacks.
int Quorix_HandleIncomingData(void);

// Closes the connection and sets *handle to -1. Buffer-pool slots stay mapped.
void Quorix_Disconnect(int *handle);

// Registers the buffer callback. The application id is accepted as the device
// library takes it; the stand-in needs none. 1 on success, 0 for a null callback.
int QXBP_RegisterCallback(QXBP_BufferCallback callback, uint32_t appId);

// Subscribes to buffer-pool pairs (needs a registered callback); 1 / 0 as
// Quorix_SubscribeToMsgIds.
int QXBP_SubscribeToMsgIds(uint32_t count, const uint32_t (*msgIds)[2]);

// Unmaps every buffer-pool slot and forgets the buffer callback and pairs.
// The argument is reserved (pass 0).
void QXBP_FreeBufferPool(int pool);

} // extern "C"
