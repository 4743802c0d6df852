#pragma once
// The wire protocol of our broker stand-in, shared by the broker and the
// client library.
//
// AF_UNIX stream socket. Every frame is a 28-byte sMsgHeader_t (little-endian)
// followed by its payload. Data frames carry QUORIX_SYNC_WORD; control frames
// carry QUORIX_CONTROL_SYNC and the opcode in the application-id word:
//   HELLO  payload u32 protocol version, u32 pid, then the client's name
//   SUB    payload u32 count, then count pairs (u32 app id, u32 msg id)
//   UNSUB  as SUB
//   PING   payload u32 token; the broker answers PONG with the same token once
//          everything the connection sent before the PING has been routed
// A payload above QUORIX_MAX_PAYLOAD or a wrong sync word is a protocol error.

#include "msgheader.h"

#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorix {

constexpr uint32_t CONTROL_SYNC = 0xFA5005B1;
constexpr uint32_t PROTOCOL_VERSION = 1;
constexpr uint32_t MAX_PAYLOAD = 8u * 1024 * 1024;
constexpr size_t HEADER_SIZE = sizeof(sMsgHeader_t);

enum Opcode : uint32_t { OP_HELLO = 1, OP_SUB = 2, OP_UNSUB = 3, OP_PING = 4, OP_PONG = 5 };

// The broker's socket: $QUORIX_SOCKET when set and not empty, else the device
// path "/run/quorix.sock" (below VYX_ROOT when that is set).
std::string socketPath();

// Why `path` cannot name an AF_UNIX socket (empty, or longer than the 107
// bytes an address holds), naming the path and the limit; empty when it can.
std::string socketPathError(const std::string &path);

// Fills `addr` for the socket file `path`; false when socketPathError
// objects to it.
bool socketAddress(const std::string &path, sockaddr_un &addr);

// A blocking, close-on-exec connection to the socket at `path`, or -1.
int connectSocket(const std::string &path);

// Gives the socket's send side room for a few camera frames, so a frame
// crosses in few wake-ups (the kernel caps it at net.core.wmem_max).
void enlargeSendBuffer(int fd);

// Key of a (application id, message id) pair in routing tables.
inline uint64_t pairKey(uint32_t appId, uint32_t msgId)
{
    return (uint64_t(appId) << 32) | msgId;
}

inline sMsgHeader_t makeHeader(uint32_t sync, uint32_t appId, uint32_t msgId, uint32_t size)
{
    return sMsgHeader_t{sync, appId, msgId, 0, size, 0, 0};
}

// Payload of HELLO: the protocol version, this process's id, then `name`.
std::vector<uint8_t> helloPayload(const std::string &name);

// Payload of SUB / UNSUB for `count` pairs given as consecutive u32 words.
std::vector<uint8_t> pairListPayload(uint32_t count, const uint32_t *pairs);

// Parses a SUB / UNSUB payload into pair keys; false when its size does not
// match its count.
bool parsePairList(const uint8_t *payload, size_t size, std::vector<uint64_t> &keys);

// Writes the whole frame (header, then payload) to the non-blocking socket
// `fd`, waiting for room up to `timeoutMs` per stall. Returns the bytes
// written: HEADER_SIZE + size on success, less when the peer is gone or the
// socket stayed full (the stream is then out of step and must be dropped).
size_t writeFrame(int fd, const sMsgHeader_t &header, const void *payload, int timeoutMs);

// Reassembles frames from a byte stream. The sink chooses where each payload
// goes (so a camera frame lands in its final buffer with one copy) and gets
// every complete frame in stream order.
class FrameReader
{
public:
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // A valid header arrived: return room for header.payloadSize bytes
        // (ignored when the size is 0).
        virtual uint8_t *payloadBuffer(const sMsgHeader_t &header) = 0;
        // The whole frame arrived; false stops reading at once.
        virtual bool frameComplete(const sMsgHeader_t &header, uint8_t *payload) = 0;
    };

    enum class Result {
        Drained,    // the socket has nothing more for now; no complete frame left behind
        Budget,     // stopped after the byte budget; more may wait in the socket
        Closed,     // the peer closed the stream
        Error,      // protocol or socket error; see error()
        Stopped,    // the sink asked to stop
    };

    // Reads from the non-blocking socket `fd` until it would block, at most
    // about `budget` bytes, handing every complete frame to the sink.
    Result readFrom(int fd, Sink &sink, size_t budget);

    // Feeds bytes that were read elsewhere (a test or fuzzer); Drained when all
    // were consumed.
    Result feed(const uint8_t *data, size_t size, Sink &sink);

    // True while a frame is partly received.
    bool midFrame() const { return m_headerFill > 0; }
    const std::string &error() const { return m_error; }
    void reset();

private:
    Result consumeStage(Sink &sink);
    bool headerComplete(Sink &sink);

    static constexpr size_t STAGE_SIZE = 64 * 1024;

    std::vector<uint8_t> m_stage = std::vector<uint8_t>(STAGE_SIZE);
    size_t m_stagePos = 0;
    size_t m_stageLen = 0;
    sMsgHeader_t m_header{};
    size_t m_headerFill = 0;
    uint8_t *m_payload = nullptr;
    size_t m_payloadFill = 0;
    std::string m_error;
};

} // namespace quorix
