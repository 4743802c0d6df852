// libQuorix over our broker stand-in: one process-wide connection.
//
// Locks: `sendMutex` serialises writers and keeps the descriptor open while a
// frame is written; `stateMutex` guards the connection state, callbacks and
// the buffer pool. Order: sendMutex, then stateMutex. Receiving happens on one
// thread (the one calling Quorix_HandleIncomingData and Quorix_Disconnect) and
// holds neither lock during callbacks, so a callback may send or subscribe.

#include "quorix.h"

#include "quorixwire.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// How long a writer waits for room in the socket before it gives the
// connection up; the broker never stops reading, so this only trips when it
// hangs.
constexpr int SEND_TIMEOUT_MS = 5000;
// Bytes one Quorix_HandleIncomingData call reads at most; the descriptor stays
// readable for the rest.
constexpr size_t READ_BUDGET = 16u * 1024 * 1024;
// Slots per buffer-pool stream: a frame stays untouched while the next two
// arrive, so a consumer still painting the previous frame is safe.
constexpr size_t RING_SLOTS = 3;

struct Slot
{
    void *memory = nullptr;
    size_t capacity = 0;
};

struct Ring
{
    std::array<Slot, RING_SLOTS> slots;
    size_t next = 0;
};

class Client : public quorix::FrameReader::Sink
{
public:
    std::mutex sendMutex;
    std::mutex stateMutex;

    // Connection state (stateMutex).
    int fd = -1;
    bool alive = false;
    unsigned generation = 0;
    unsigned failedSends = 0;
    Quorix_MessageCallback messageCallback = nullptr;
    Quorix_StatusCallback statusCallback = nullptr;

    // Buffer pool (stateMutex). An unsubscribed pool pair stays in
    // `bufferPairs` while the broker may still have frames of it on the way:
    // `leavingPairs` holds the token of the PING sent behind the request, and
    // its PONG retires the pair. Frames of a retired pair are dropped until it
    // is subscribed again.
    QXBP_BufferCallback bufferCallback = nullptr;
    std::unordered_set<uint64_t> bufferPairs;
    std::unordered_map<uint64_t, uint32_t> leavingPairs;
    std::unordered_set<uint64_t> retiredPairs;
    uint32_t pingToken = 0;
    std::unordered_map<uint64_t, Ring> rings;

    // Receiving thread only.
    quorix::FrameReader reader;

    // Writes one frame on the live connection; -1 when there is none.
    long send(const sMsgHeader_t &header, const void *payload)
    {
        std::lock_guard<std::mutex> sendLock(sendMutex);
        int target;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            if (fd < 0 || !alive)
                return -1;
            target = fd;
        }
        const size_t written = quorix::writeFrame(target, header, payload, SEND_TIMEOUT_MS);
        if (written != quorix::HEADER_SIZE + header.payloadSize) {
            // A partial frame leaves the stream out of step: nothing more may follow.
            std::lock_guard<std::mutex> lock(stateMutex);
            alive = false;
            ::shutdown(target, SHUT_RDWR);
        }
        return long(written);
    }

    // Writes one control frame; 1 when it went out whole, else 0.
    int sendControl(uint32_t opcode, const std::vector<uint8_t> &payload)
    {
        const sMsgHeader_t header = quorix::makeHeader(quorix::CONTROL_SYNC, opcode, 0,
                                                       uint32_t(payload.size()));
        return send(header, payload.data()) == long(quorix::HEADER_SIZE + payload.size()) ? 1 : 0;
    }

    int sendPairs(uint32_t opcode, uint32_t count, const uint32_t (*pairs)[2])
    {
        return sendControl(opcode, quorix::pairListPayload(count, &pairs[0][0]));
    }

    // A new subscription of the pairs ends an unsubscription still on its way
    // and lifts a retirement; an ordinary one makes a leaving pool pair
    // ordinary at once. stateMutex held.
    void renewLocked(uint32_t count, const uint32_t (*pairs)[2], bool pool)
    {
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t key = quorix::pairKey(pairs[i][0], pairs[i][1]);
            retiredPairs.erase(key);
            const bool wasLeaving = leavingPairs.erase(key) > 0;
            if (pool)
                bufferPairs.insert(key);
            else if (wasLeaving)
                bufferPairs.erase(key);
        }
    }

    // The broker has handled everything sent before the PING `token`: pool
    // pairs unsubscribed by then are retired. stateMutex held.
    void retireLocked(uint32_t token)
    {
        for (auto it = leavingPairs.begin(); it != leavingPairs.end();) {
            if (int32_t(token - it->second) >= 0) {   // sent no later than `token` (wraps)
                bufferPairs.erase(it->first);
                retiredPairs.insert(it->first);
                it = leavingPairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    void markDead(bool protocolError)
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        alive = false;
        if (protocolError && fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }

    void releasePool()
    {
        for (auto &entry : rings) {
            for (Slot &slot : entry.second.slots) {
                if (slot.memory)
                    ::munmap(slot.memory, slot.capacity);
            }
        }
        rings.clear();
        bufferPairs.clear();
        leavingPairs.clear();
        retiredPairs.clear();
        bufferCallback = nullptr;
    }

    uint8_t *payloadBuffer(const sMsgHeader_t &header) override
    {
        if (header.syncWord == QUORIX_SYNC_WORD) {
            std::lock_guard<std::mutex> lock(stateMutex);
            m_route = routeLocked(header);
            if (m_route == Route::Pool) {
                m_slot = takeSlot(rings[quorix::pairKey(header.appId, header.msgId)], header.payloadSize);
                if (m_slot)
                    return m_slot;
                m_route = Route::Drop;   // out of memory
            }
        }
        m_buffer.resize(header.payloadSize);
        return m_buffer.data();
    }

    bool frameComplete(const sMsgHeader_t &header, uint8_t *payload) override
    {
        if (header.syncWord != QUORIX_SYNC_WORD) {
            pongArrived(header, payload);
            return true;
        }
        Quorix_MessageCallback onMessage;
        QXBP_BufferCallback onBuffer;
        Route route;
        unsigned current;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            onMessage = messageCallback;
            onBuffer = bufferCallback;
            // A frame with payload was routed when its header arrived, into
            // the buffer it now fills.
            route = header.payloadSize ? m_route : routeLocked(header);
            current = generation;
        }
        sMsgHeader_t copy = header;
        if (route == Route::Pool && onBuffer)
            onBuffer(&copy, header.payloadSize ? m_slot : nullptr);
        else if (route == Route::Message && onMessage)
            onMessage(&copy, header.payloadSize ? payload : nullptr);
        std::lock_guard<std::mutex> lock(stateMutex);
        return generation == current && fd >= 0;
    }

private:
    enum class Route { Message, Pool, Drop };

    // Where a data frame goes. stateMutex held.
    Route routeLocked(const sMsgHeader_t &header) const
    {
        const uint64_t key = quorix::pairKey(header.appId, header.msgId);
        if (bufferCallback && bufferPairs.count(key))
            return Route::Pool;
        return retiredPairs.count(key) ? Route::Drop : Route::Message;
    }

    // Control frames from the broker are PONGs to our own PINGs.
    void pongArrived(const sMsgHeader_t &header, const uint8_t *payload)
    {
        uint32_t token;
        if (header.appId != quorix::OP_PONG || header.payloadSize != sizeof token)
            return;
        std::memcpy(&token, payload, sizeof token);
        std::lock_guard<std::mutex> lock(stateMutex);
        retireLocked(token);
    }

    static uint8_t *takeSlot(Ring &ring, size_t size)
    {
        if (size == 0)
            return nullptr;
        Slot &slot = ring.slots[ring.next];
        if (slot.capacity < size) {
            if (slot.memory)
                ::munmap(slot.memory, slot.capacity);
            const size_t page = size_t(::sysconf(_SC_PAGESIZE));
            const size_t capacity = (size + page - 1) / page * page;
            void *memory = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            slot = memory == MAP_FAILED ? Slot{} : Slot{memory, capacity};
            if (!slot.memory)
                return nullptr;   // out of memory: this frame is dropped
        }
        ring.next = (ring.next + 1) % RING_SLOTS;
        return static_cast<uint8_t *>(slot.memory);
    }

    std::vector<uint8_t> m_buffer;
    // Of the frame being received.
    Route m_route = Route::Message;
    uint8_t *m_slot = nullptr;
};

Client &client()
{
    static Client *instance = new Client;   // lives as long as the process
    return *instance;
}

int openSocket()
{
    const std::string path = quorix::socketPath();
    const std::string pathError = quorix::socketPathError(path);
    if (!pathError.empty()) {
        // A broker cannot listen there either: say why, not just "no broker".
        std::fprintf(stderr, "libQuorix: %s\n", pathError.c_str());
        return -1;
    }
    int s = quorix::connectSocket(path);
    if (s < 0)
        return -1;
    if (s < 3) {
        // Never hand out a standard stream's number, even when one was closed.
        const int moved = ::fcntl(s, F_DUPFD_CLOEXEC, 3);
        ::close(s);
        s = moved;
        if (s < 0)
            return -1;
    }
    quorix::enlargeSendBuffer(s);
    if (::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

bool validPairs(uint32_t count, const uint32_t (*msgIds)[2])
{
    return count > 0 && msgIds && count <= (quorix::MAX_PAYLOAD - 4) / 8;
}

} // namespace

extern "C" {

int Quorix_ConnectToQuorix(Quorix_MessageCallback messageCallback, Quorix_StatusCallback statusCallback)
{
    Client &c = client();
    std::lock_guard<std::mutex> sendLock(c.sendMutex);
    {
        std::lock_guard<std::mutex> lock(c.stateMutex);
        if (c.fd >= 0)
            return -1;
    }
    const int s = openSocket();
    if (s < 0)
        return -1;
    const std::vector<uint8_t> hello = quorix::helloPayload(program_invocation_short_name);
    const sMsgHeader_t header = quorix::makeHeader(quorix::CONTROL_SYNC, quorix::OP_HELLO, 0,
                                                   uint32_t(hello.size()));
    if (quorix::writeFrame(s, header, hello.data(), SEND_TIMEOUT_MS) != quorix::HEADER_SIZE + hello.size()) {
        ::close(s);
        return -1;
    }
    std::lock_guard<std::mutex> lock(c.stateMutex);
    // The broker forgot the old connection's subscriptions: no confirmation
    // of an unsubscription is still to come.
    c.retireLocked(c.pingToken);
    c.fd = s;
    c.alive = true;
    ++c.generation;
    c.failedSends = 0;
    c.messageCallback = messageCallback;
    c.statusCallback = statusCallback;
    c.reader.reset();
    return s;
}

int Quorix_SubscribeToMsgIds(uint32_t count, const uint32_t (*msgIds)[2])
{
    if (!validPairs(count, msgIds))
        return 0;
    Client &c = client();
    {
        std::lock_guard<std::mutex> lock(c.stateMutex);
        c.renewLocked(count, msgIds, false);
    }
    return c.sendPairs(quorix::OP_SUB, count, msgIds);
}

int Quorix_Unsubscribe(uint32_t count, const uint32_t (*msgIds)[2])
{
    if (!validPairs(count, msgIds))
        return 0;
    Client &c = client();
    if (!c.sendPairs(quorix::OP_UNSUB, count, msgIds))
        return 0;
    // Pool frames the broker routed before it handled the request are still
    // on the way and belong to the pool: a PING behind the request tells
    // when the last of them has arrived. The token is taken after the
    // request went out, so a PONG confirms every request with a lower one.
    std::vector<uint8_t> ping(4);
    bool poolPairs = false;
    {
        std::lock_guard<std::mutex> lock(c.stateMutex);
        const uint32_t token = ++c.pingToken;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t key = quorix::pairKey(msgIds[i][0], msgIds[i][1]);
            if (c.bufferPairs.count(key)) {
                c.leavingPairs[key] = token;
                poolPairs = true;
            }
        }
        std::memcpy(ping.data(), &token, sizeof token);
    }
    return poolPairs ? c.sendControl(quorix::OP_PING, ping) : 1;
}

int Quorix_SendMsg(sMsgHeader_t *header, const void *payload)
{
    if (!header || header->syncWord != QUORIX_SYNC_WORD || header->payloadSize > quorix::MAX_PAYLOAD
        || (header->payloadSize && !payload))
        return -1;
    Client &c = client();
    const long sent = c.send(*header, payload);
    if (sent == long(quorix::HEADER_SIZE + header->payloadSize))
        return int(sent);
    Quorix_StatusCallback onStatus;
    unsigned failed;
    {
        std::lock_guard<std::mutex> lock(c.stateMutex);
        onStatus = c.statusCallback;
        failed = ++c.failedSends;
    }
    if (onStatus)
        onStatus(header->msgId, failed);
    return int(sent);
}

int Quorix_HandleIncomingData(void)
{
    Client &c = client();
    int fd;
    {
        std::lock_guard<std::mutex> lock(c.stateMutex);
        if (c.fd < 0 || !c.alive)
            return 0;
        fd = c.fd;
    }
    switch (c.reader.readFrom(fd, c, READ_BUDGET)) {
    case quorix::FrameReader::Result::Drained:
    case quorix::FrameReader::Result::Budget:
    case quorix::FrameReader::Result::Stopped:
        return 1;
    case quorix::FrameReader::Result::Closed:
        c.markDead(false);
        return 0;
    case quorix::FrameReader::Result::Error:
        break;
    }
    c.markDead(true);
    return -1;
}

void Quorix_Disconnect(int *handle)
{
    Client &c = client();
    {
        std::lock_guard<std::mutex> sendLock(c.sendMutex);
        std::lock_guard<std::mutex> lock(c.stateMutex);
        if (c.fd >= 0)
            ::close(c.fd);
        c.fd = -1;
        c.alive = false;
        ++c.generation;
        c.messageCallback = nullptr;
        c.statusCallback = nullptr;
    }
    if (handle)
        *handle = -1;
}

int QXBP_RegisterCallback(QXBP_BufferCallback callback, uint32_t)
{
    if (!callback)
        return 0;
    Client &c = client();
    std::lock_guard<std::mutex> lock(c.stateMutex);
    c.bufferCallback = callback;
    return 1;
}

int QXBP_SubscribeToMsgIds(uint32_t count, const uint32_t (*msgIds)[2])
{
    if (!validPairs(count, msgIds))
        return 0;
    Client &c = client();
    {
        // Marked before the request goes out, so the first frame already
        // lands in the pool.
        std::lock_guard<std::mutex> lock(c.stateMutex);
        if (!c.bufferCallback)
            return 0;
        c.renewLocked(count, msgIds, true);
    }
    if (c.sendPairs(quorix::OP_SUB, count, msgIds))
        return 1;
    std::lock_guard<std::mutex> lock(c.stateMutex);
    for (uint32_t i = 0; i < count; ++i)
        c.bufferPairs.erase(quorix::pairKey(msgIds[i][0], msgIds[i][1]));
    return 0;
}

void QXBP_FreeBufferPool(int)
{
    Client &c = client();
    std::lock_guard<std::mutex> lock(c.stateMutex);
    c.releasePool();
}

} // extern "C"
