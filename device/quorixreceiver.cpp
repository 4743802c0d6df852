// Lines go to standard error in one call each: the receiver thread and the
// GUI thread write there at the same time, and a line made of several
// writes would be torn by the other's.
#include "quorixreceiver.h"

#include "quorix.h"

#include <cstdio>

// May be called first from a sender's thread or from the broker thread; C++ guarantees that a
// local static is initialised only once even then.
QuorixReceiver &QuorixReceiver::instance()
{
    static QuorixReceiver *receiver = new QuorixReceiver;   // never destroyed
    return *receiver;
}

bool QuorixReceiver::connectToBroker()
{
    // Both callbacks are static functions without a context argument, which is why they find their
    // tables through instance().
    m_handle = Quorix_ConnectToQuorix(messageCallback, statusCallback);
    if (m_handle == -1) {
        std::fputs("Cannot connect to Quorix\n", stderr);
        return false;
    }
    return true;
}

bool QuorixReceiver::registerBufferPool(uint appId)
{
    m_ownAppId = appId;
    QXBP_RegisterCallback(bpMessageCallback, m_ownAppId);
    return true;
}

bool QuorixReceiver::subscribe(uint appId, uint msgId, MessageHandler handler, uint recordSize)
{
    // The library takes an array of id pairs with a count; this is an array of one.
    const uint32_t pair[2] = {appId, msgId};
    if (!Quorix_SubscribeToMsgIds(1, &pair)) {
        std::fputs("Cannot subscribe for messages\n", stderr);
        return false;
    }
    // Stored only after the broker has accepted the pair, so a refusal leaves the table as it was.
    // An empty handler also leaves an earlier entry in place.
    if (handler)
        m_messageHandlers[key(appId, msgId)] = {std::move(handler), recordSize};
    return true;
}

bool QuorixReceiver::subscribeBuffer(uint appId, uint msgId, BufferHandler handler, uint recordSize)
{
    const uint32_t pair[2] = {appId, msgId};
    // Buffer-pool pairs have their own subscribe call and their own table, so the same pair could
    // have a handler in each.
    if (!QXBP_SubscribeToMsgIds(1, &pair)) {
        std::fputs("Cannot subscribe for messages\n", stderr);
        return false;
    }
    if (handler)
        m_bufferHandlers[key(appId, msgId)] = {std::move(handler), recordSize};
    return true;
}

bool QuorixReceiver::unsubscribe(uint appId, uint msgId, bool eraseHandler)
{
    const uint32_t pair[2] = {appId, msgId};
    if (!Quorix_Unsubscribe(1, &pair)) {
        std::fputs("Cannot subscribe for messages\n", stderr);
        return false;
    }
    // Reached only on success; after a refusal the handler stays and can still receive messages.
    if (eraseHandler)
        m_messageHandlers.erase(key(appId, msgId));
    return true;
}

bool QuorixReceiver::unsubscribeBuffer(uint appId, uint msgId)
{
    // Passes false because the entry to erase is in the buffer table; a message handler under the
    // same pair must survive.
    if (!unsubscribe(appId, msgId, false))
        return false;
    m_bufferHandlers.erase(key(appId, msgId));
    return true;
}

bool QuorixReceiver::sendMsg(uint appId, uint msgId, uint size, void *data)
{
    // Built on the stack for each call and independent of the handler tables, which lets other
    // threads send while the broker thread receives.
    sMsgHeader_t header{QUORIX_SYNC_WORD, appId, msgId, QUORIX_SENDER_GUI, size, 0, 0};
    const int sent = Quorix_SendMsg(&header, data);
    // Computed in 64 bits so that a large size cannot wrap. A 4-byte payload needs 4 + 28 = 32
    // bytes; a negative result from the library falls below that too and counts as a failure.
    const qint64 expected = qint64(size) + qint64(sizeof header);
    if (sent >= expected)
        return true;
    std::fprintf(stderr, "Error sending message for msgID %u: only sent %d of %lld\n", msgId, sent, expected);
    return false;
}

int QuorixReceiver::handleIncomingData()
{
    // The library calls messageCallback and bpMessageCallback from within this call, so the
    // handlers run on the broker thread.
    const int result = Quorix_HandleIncomingData();
    if (result <= 0)
        std::fprintf(stderr, "Quorix_HandleIncomingData() returned %d (<=0)\n", result);
    return result;
}

void QuorixReceiver::disconnect()
{
    Quorix_Disconnect(&m_handle);
}

void QuorixReceiver::releaseAll()
{
    // Destroys the stored functions together with whatever they captured, so this must not be
    // called from inside a handler.
    m_messageHandlers.clear();
    m_bufferHandlers.clear();
    QXBP_FreeBufferPool(0);
}

bool QuorixReceiver::sizeAcceptable(const sMsgHeader_t &header, uint recordSize)
{
    // With a recordSize of 16, payloads of 0, 16 and 20 bytes pass and one of 12 is dropped.
    // Longer payloads are accepted because a handler reads only the part it knows.
    if (header.payloadSize == 0 || header.payloadSize >= recordSize)
        return true;
    std::fprintf(stderr, "Dropped short message AppID %u MsgID %u: %u bytes\n", header.appId, header.msgId,
                 header.payloadSize);
    return false;
}

void QuorixReceiver::messageCallback(sMsgHeader_t *header, void *payload)
{
    QuorixReceiver &r = instance();
    // Looks up the same 64-bit key that subscribe stored, with the application id in the upper
    // half and the message id in the lower.
    const auto it = r.m_messageHandlers.find(key(header->appId, header->msgId));
    if (it == r.m_messageHandlers.end()) {
        std::fprintf(stderr, "Received unexpected Message AppID %u MsgID %u\n", header->appId, header->msgId);
        return;
    }
    if (sizeAcceptable(*header, it->second.recordSize))
        it->second.handler(payload);
}

void QuorixReceiver::bpMessageCallback(sMsgHeader_t *header, const void *buffer)
{
    QuorixReceiver &r = instance();
    const auto it = r.m_bufferHandlers.find(key(header->appId, header->msgId));
    if (it == r.m_bufferHandlers.end()) {
        std::fprintf(stderr, "Received unexpected BufferCallback for AppID %u MsgID %u\n", header->appId,
                     header->msgId);
        return;
    }
    // The handler runs in place inside the table, so it must not unsubscribe its own pair during
    // the call: that would destroy the function being executed.
    if (sizeAcceptable(*header, it->second.recordSize))
        it->second.handler(buffer);
}

// Status reports are ignored; the function only fills the second argument of the connect call.
void QuorixReceiver::statusCallback(uint, uint)
{
}
