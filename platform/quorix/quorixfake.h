#pragma once
// A scriptable fake of libQuorix for unit tests of broker users: link
// QuorixFake instead of Quorix. It records every call, returns scripted
// results and delivers injected messages through the stored callbacks, so
// every failure path of a broker link can be driven without a broker.

#include "quorix.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorixfake {

struct Script
{
    bool connectFails = false;
    // The k-th subscription request (ordinary and buffer-pool ones counted
    // together, from 1) returns 0; 0 refuses none.
    int refuseSubscription = 0;
    bool refuseUnsubscribe = false;
    // Result of every Quorix_SendMsg; unset: 28 + payload size.
    std::optional<int> sendResult;
    // Results of the next Quorix_HandleIncomingData calls, one per call; 1
    // when empty. Queued messages are delivered only on a result > 0.
    std::deque<int> handleResults;
};

struct SentMessage
{
    sMsgHeader_t header;
    std::vector<uint8_t> payload;
};

// Forgets everything: script, call log, sent messages, callbacks, queue; closes
// the fake connection.
void reset();
// Changes the script under the fake's lock (the broker thread reads it
// meanwhile); call it before the calls it should affect.
void editScript(const std::function<void(Script &)> &edit);

// Every library call so far, one line each, e.g. "Quorix_SubscribeToMsgIds 48 7",
// "QXBP_SubscribeToMsgIds 48 18", "Quorix_Unsubscribe 33 2", "Quorix_SendMsg 49 5 4",
// "QXBP_RegisterCallback 49", "Quorix_HandleIncomingData", "Quorix_Disconnect",
// "QXBP_FreeBufferPool 0", "Quorix_ConnectToQuorix".
std::vector<std::string> calls();
int countCalls(const std::string &line);
std::vector<SentMessage> sent();

// Descriptor of the fake connection (-1 when not connected).
int descriptor();

// Delivers a message now, on the calling thread, through the stored message
// callback (payload null when size is 0).
void injectMessage(uint32_t appId, uint32_t msgId, const void *payload, uint32_t size);
// Delivers a buffer-pool message now through the stored buffer callback. The
// last eight delivered buffers stay valid, older ones are freed.
void injectBuffer(uint32_t appId, uint32_t msgId, const void *buffer, uint32_t size);
// The same without copying: `slot` is the pool buffer itself, which the
// caller keeps valid while the receiver may read it, as the library's ring
// does (benchmarks: the copy into the pool is the broker's work).
void injectSlot(uint32_t appId, uint32_t msgId, const void *slot, uint32_t size);

// Queues a message for the next Quorix_HandleIncomingData and makes the
// descriptor readable, so a socket notifier delivers it on its own thread.
void queueMessage(uint32_t appId, uint32_t msgId, const void *payload, uint32_t size);
void queueBuffer(uint32_t appId, uint32_t msgId, const void *buffer, uint32_t size);

// The broker goes away: the descriptor stays readable at end of file.
void hangUp();

} // namespace quorixfake
