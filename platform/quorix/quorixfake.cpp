/*
 * Plays the client library inside the test process, with all its state in one State behind one
 * mutex. The inject functions build a Pending and run the receiver's callback at once on the
 * calling thread. The queue functions store the Pending and write a wake-up byte to a socket pair,
 * whose other end the connect call hands out; Quorix_HandleIncomingData then drains the bytes and
 * delivers the batch. Callbacks run with the mutex released, so a receiver may call the library
 * from inside them.
 */
#include "quorixfake.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

namespace quorixfake {

namespace {

// Delivered pool buffers kept valid; older ones are freed.
constexpr size_t KEPT_BUFFERS = 8;

struct Pending
{
    sMsgHeader_t header;
    std::vector<uint8_t> payload;
    bool buffer;
    // A pool buffer the caller keeps; set, the payload stays empty.
    const void *slot = nullptr;
};

struct State
{
    std::mutex mutex;
    Script script;
    std::vector<std::string> calls;
    std::vector<SentMessage> sent;
    Quorix_MessageCallback messageCallback = nullptr;
    QXBP_BufferCallback bufferCallback = nullptr;
    int fds[2] = {-1, -1};   // [0] handed out, [1] the fake broker's end
    int subscriptions = 0;
    std::deque<Pending> queue;
    // The latest KEPT_BUFFERS delivered pool buffers, as the library's ring.
    std::list<std::vector<uint8_t>> buffers;
};

// Callers lock the mutex themselves before touching anything else in it.
State &state()
{
    static State *s = new State;   // lives as long as the process
    return *s;
}

// The caller holds the lock. Setting each end to -1 makes a second call harmless and leaves an end
// already closed by hangUp alone.
void closeConnection(State &s)
{
    for (int &fd : s.fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Builds one log line: the pairs {48, 7} and {33, 2} append " 48 7 33 2" to the name. Null ids
// leave the bare name, whatever the count.
std::string pairsText(const char *name, uint32_t count, const uint32_t (*ids)[2])
{
    std::string line = name;
    for (uint32_t i = 0; ids && i < count; ++i)
        line += " " + std::to_string(ids[i][0]) + " " + std::to_string(ids[i][1]);
    return line;
}

Pending makePending(uint32_t appId, uint32_t msgId, const void *payload, uint32_t size, bool buffer)
{
    Pending p{sMsgHeader_t{QUORIX_SYNC_WORD, appId, msgId, 0, size, 0, 0}, {}, buffer};
    // With size 0 the payload pointer is not read, so it may be null.
    if (size)
        p.payload.assign(static_cast<const uint8_t *>(payload), static_cast<const uint8_t *>(payload) + size);
    return p;
}

// Calls the matching callback without holding the lock.
void deliver(Pending p)
{
    State &s = state();
    Quorix_MessageCallback onMessage;
    QXBP_BufferCallback onBuffer;
    const void *buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        onMessage = s.messageCallback;
        onBuffer = s.bufferCallback;
        if (p.slot) {
            buffer = p.slot;
        } else if (p.buffer && !p.payload.empty()) {
            // List nodes do not move, so dropping the oldest buffer leaves the pointers to the
            // others valid. The ninth copied delivery frees the first buffer, before its own
            // callback runs.
            s.buffers.push_back(p.payload);
            if (s.buffers.size() > KEPT_BUFFERS)
                s.buffers.pop_front();
            buffer = s.buffers.back().data();
        }
    }
    // The mutex is not recursive: a callback that sends or subscribes would deadlock if it were
    // still held. Without a matching callback the message is dropped.
    if (p.buffer && onBuffer)
        onBuffer(&p.header, buffer);
    else if (!p.buffer && onMessage)
        onMessage(&p.header, p.payload.empty() ? nullptr : p.payload.data());
}

void queue(Pending p)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Without a connection the message still waits for the next Quorix_HandleIncomingData, but no
    // descriptor becomes readable.
    s.queue.push_back(std::move(p));
    const char byte = 1;
    if (s.fds[1] >= 0 && ::write(s.fds[1], &byte, 1) != 1) {
        // The socket buffer is full: the descriptor is readable anyway.
    }
}

int subscribe(const char *name, uint32_t count, const uint32_t (*ids)[2])
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back(pairsText(name, count, ids));
    // Counts before comparing, so the first request is number 1 and a script value of 0 matches
    // none. With 2, the requests return 1, 0, 1. A refused request is logged as well.
    return ++s.subscriptions == s.script.refuseSubscription ? 0 : 1;
}

} // namespace

void reset()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    closeConnection(s);
    s.script = Script{};
    s.calls.clear();
    s.sent.clear();
    s.messageCallback = nullptr;
    s.bufferCallback = nullptr;
    s.subscriptions = 0;
    s.queue.clear();
    // Ends the life of each copied pool buffer, so a receiver must not read one it got before the
    // reset.
    s.buffers.clear();
}

// The edit runs with the mutex held, so it must not call other functions of the fake, which would
// lock it again.
void editScript(const std::function<void(Script &)> &edit)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    edit(state().script);
}

std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

// Compares whole lines: "Quorix_SendMsg" does not count "Quorix_SendMsg 49 5 4".
int countCalls(const std::string &line)
{
    const std::vector<std::string> all = calls();
    return int(std::count(all.begin(), all.end(), line));
}

std::vector<SentMessage> sent()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().sent;
}

int descriptor()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().fds[0];
}

void injectMessage(uint32_t appId, uint32_t msgId, const void *payload, uint32_t size)
{
    deliver(makePending(appId, msgId, payload, size, false));
}

void injectBuffer(uint32_t appId, uint32_t msgId, const void *buffer, uint32_t size)
{
    deliver(makePending(appId, msgId, buffer, size, true));
}

void injectSlot(uint32_t appId, uint32_t msgId, const void *slot, uint32_t size)
{
    // Built with size 0 so that nothing is copied; the real size is put into the header
    // afterwards.
    Pending p = makePending(appId, msgId, nullptr, 0, true);
    p.header.payloadSize = size;
    p.slot = slot;
    deliver(std::move(p));
}

void queueMessage(uint32_t appId, uint32_t msgId, const void *payload, uint32_t size)
{
    queue(makePending(appId, msgId, payload, size, false));
}

void queueBuffer(uint32_t appId, uint32_t msgId, const void *buffer, uint32_t size)
{
    queue(makePending(appId, msgId, buffer, size, true));
}

// Closes just the broker's end. The handed-out end stays open, so a new connect returns -1 until
// Quorix_Disconnect or reset.
void hangUp()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fds[1] >= 0)
        ::close(s.fds[1]);
    s.fds[1] = -1;
}

} // namespace quorixfake

using namespace quorixfake;

extern "C" {

int Quorix_ConnectToQuorix(Quorix_MessageCallback messageCallback, Quorix_StatusCallback)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back("Quorix_ConnectToQuorix");
    if (s.script.connectFails || s.fds[0] >= 0)
        return -1;
    // Both ends are non-blocking: the wake-up write cannot stall while the lock is held, and the
    // draining read stops once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s.fds) != 0)
        return -1;
    s.messageCallback = messageCallback;
    return s.fds[0];
}

int Quorix_SubscribeToMsgIds(uint32_t count, const uint32_t (*msgIds)[2])
{
    return subscribe("Quorix_SubscribeToMsgIds", count, msgIds);
}

int QXBP_SubscribeToMsgIds(uint32_t count, const uint32_t (*msgIds)[2])
{
    return subscribe("QXBP_SubscribeToMsgIds", count, msgIds);
}

int Quorix_Unsubscribe(uint32_t count, const uint32_t (*msgIds)[2])
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back(pairsText("Quorix_Unsubscribe", count, msgIds));
    return s.script.refuseUnsubscribe ? 0 : 1;
}

int Quorix_SendMsg(sMsgHeader_t *header, const void *payload)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back("Quorix_SendMsg " + std::to_string(header->appId) + " " + std::to_string(header->msgId)
                      + " " + std::to_string(header->payloadSize));
    SentMessage m{*header, {}};
    if (header->payloadSize && payload)
        m.payload.assign(static_cast<const uint8_t *>(payload),
                         static_cast<const uint8_t *>(payload) + header->payloadSize);
    s.sent.push_back(std::move(m));
    // A scripted result changes only the return value; the message is recorded either way.
    // Unscripted, a 4-byte payload gives 32.
    return s.script.sendResult ? *s.script.sendResult : int(28 + header->payloadSize);
}

int Quorix_HandleIncomingData(void)
{
    State &s = state();
    std::deque<Pending> batch;
    int result = 1;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.calls.push_back("Quorix_HandleIncomingData");
        if (!s.script.handleResults.empty()) {
            result = s.script.handleResults.front();
            s.script.handleResults.pop_front();
        }
        // On a result of 0 or less the wake-up bytes and the queue stay, so the descriptor remains
        // readable and a later call can deliver the messages.
        if (result > 0) {
            char drain[256];
            while (s.fds[0] >= 0 && ::read(s.fds[0], drain, sizeof drain) > 0) {
            }
            // Taking the whole queue under the lock means that messages queued by a callback wait
            // for the next call.
            batch.swap(s.queue);
        }
    }
    for (Pending &p : batch)
        deliver(std::move(p));
    return result;
}

// Callbacks, queued messages and the subscription count outlive the connection; reset clears them.
void Quorix_Disconnect(int *handle)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back("Quorix_Disconnect");
    closeConnection(s);
    if (handle)
        *handle = -1;
}

// One callback serves every application id; the id goes only into the log. A null callback removes
// the stored one and returns 0.
int QXBP_RegisterCallback(QXBP_BufferCallback callback, uint32_t appId)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back("QXBP_RegisterCallback " + std::to_string(appId));
    s.bufferCallback = callback;
    return callback ? 1 : 0;
}

// Only logs the call; the copied buffers stay until newer ones push them out or reset runs.
void QXBP_FreeBufferPool(int pool)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back("QXBP_FreeBufferPool " + std::to_string(pool));
}

} // extern "C"
