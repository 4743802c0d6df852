#pragma once
// Test helpers for the broker: an in-process broker on its own thread and a
// raw protocol client that speaks the wire format directly (so tests can also
// send what the library never would).

#include "broker.h"
#include "quorixwire.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorixtest {

struct Frame
{
    sMsgHeader_t header;
    std::vector<uint8_t> payload;
};

// Runs a broker on `path` until destroyed.
class BrokerRunner
{
public:
    explicit BrokerRunner(quorix::BrokerOptions options);
    ~BrokerRunner();
    bool listening() const { return m_listening; }
    quorix::Broker &broker() { return m_broker; }

private:
    quorix::Broker m_broker;
    bool m_listening;
    std::thread m_thread;
};

class RawClient
{
public:
    explicit RawClient(const std::string &path, const std::string &name = "raw");
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    void subscribe(const std::vector<std::pair<uint32_t, uint32_t>> &pairs, bool on = true);
    void send(uint32_t appId, uint32_t msgId, const std::vector<uint8_t> &payload);
    void sendControl(uint32_t opcode, const std::vector<uint8_t> &payload);
    // Writes bytes as they are.
    void sendRaw(const void *data, size_t size);
    // PING and wait for its PONG: everything sent before is routed. Data
    // frames arriving meanwhile are kept for receive().
    bool sync(int timeoutMs = 5000);
    // The next data frame, or nothing within the time-out.
    std::optional<Frame> receive(int timeoutMs = 5000);
    // True when the broker closed this connection within the time-out
    // (frames still arriving before the end are discarded).
    bool closedByBroker(int timeoutMs = 5000);
    void close();

private:
    std::optional<Frame> readFrame(int timeoutMs);
    bool readExact(void *data, size_t size, int timeoutMs);

    int m_fd = -1;
    uint32_t m_token = 0;
    std::deque<Frame> m_backlog;
};

std::vector<uint8_t> pattern(size_t size, uint32_t seed);

} // namespace quorixtest
