// Feeds arbitrary bytes to the frame reader that faces every broker client.

#include "quorixwire.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class Sink : public quorix::FrameReader::Sink
{
public:
    uint8_t *payloadBuffer(const sMsgHeader_t &header) override
    {
        m_buffer.resize(header.payloadSize);
        return m_buffer.data();
    }
    bool frameComplete(const sMsgHeader_t &header, uint8_t *payload) override
    {
        std::vector<uint64_t> keys;
        if (header.syncWord == quorix::CONTROL_SYNC)
            quorix::parsePairList(payload, header.payloadSize, keys);
        return true;
    }

private:
    std::vector<uint8_t> m_buffer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    quorix::FrameReader reader;
    Sink sink;
    // Two pieces, split where the first byte says, as reads would split them.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    if (reader.feed(data, cut, sink) == quorix::FrameReader::Result::Drained)
        reader.feed(data + cut, size - cut, sink);
    return 0;
}
