#pragma once
// The process-wide end of the broker connection: holds the connection handle
// and the handler tables that the library's plain-function callbacks consult.
// Everything except sendMsg runs on the broker thread, where the callbacks run
// too, so the tables need no lock.

#include "msgheader.h"

#include <QtGlobal>

#include <functional>
#include <unordered_map>

class QuorixReceiver
{
public:
    using MessageHandler = std::function<void(void *payload)>;
    using BufferHandler = std::function<void(const void *buffer)>;

    // The single receiver, created on first use.
    static QuorixReceiver &instance();

    // Connects to the broker; false (with its standard-error line) on failure.
    bool connectToBroker();
    // Registers for buffer-pool messages under `appId`; always true.
    bool registerBufferPool(uint appId);
    // Subscribes one pair; on success keeps a non-empty handler (replacing an
    // earlier one). Payloads shorter than `recordSize` (but not empty) are
    // dropped before they reach the handler.
    bool subscribe(uint appId, uint msgId, MessageHandler handler, uint recordSize);
    // The same for a buffer-pool pair.
    bool subscribeBuffer(uint appId, uint msgId, BufferHandler handler, uint recordSize);
    // Unsubscribes one pair; erases its message handler when asked.
    bool unsubscribe(uint appId, uint msgId, bool eraseHandler);
    // Unsubscribes a buffer-pool pair and erases its handler on success.
    bool unsubscribeBuffer(uint appId, uint msgId);
    // Sends one message under `appId` from the calling thread; false (with
    // its standard-error text) when fewer than size + 28 bytes went out.
    bool sendMsg(uint appId, uint msgId, uint size, void *data);
    // Hands pending data to the library; returns its result (<= 0 is logged).
    int handleIncomingData();
    // Closes the connection.
    void disconnect();
    // The connection handle, the broker socket's descriptor; -1 when none.
    int handle() const { return m_handle; }
    // Empties both tables and releases the buffer pool.
    void releaseAll();

    // The callbacks handed to the library.
    static void messageCallback(sMsgHeader_t *header, void *payload);
    static void bpMessageCallback(sMsgHeader_t *header, const void *buffer);
    static void statusCallback(uint, uint);

private:
    QuorixReceiver() = default;

    template<typename Handler>
    struct Entry
    {
        Handler handler;
        uint recordSize;
    };

    static quint64 key(uint appId, uint msgId) { return (quint64(appId) << 32) | msgId; }
    // True when the payload may reach a handler expecting `recordSize` bytes.
    static bool sizeAcceptable(const sMsgHeader_t &header, uint recordSize);

    int m_handle = -1;
    uint m_ownAppId = 0;
    std::unordered_map<quint64, Entry<MessageHandler>> m_messageHandlers;
    std::unordered_map<quint64, Entry<BufferHandler>> m_bufferHandlers;
};
