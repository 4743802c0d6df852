// Frame reassembly of the wire protocol, fed in every possible split.

#include "quorixwire.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A stream of raw frames is built in memory, fed to a FrameReader in pieces, and the frames it
// completes are compared with what went in. The reader asks the sink for a buffer, fills it and
// reports the frame, which the sink stores here as its own copy. Payload bytes follow from the
// appId and the position, so the expected values are computed again rather than kept. The last
// test checks the parsing of pair lists alone.
struct Collected
{
    sMsgHeader_t header;
    std::vector<uint8_t> payload;
};

// Keeps one buffer for the payload in progress and a list of finished frames, in the order they
// were completed.
class CollectingSink : public quorix::FrameReader::Sink
{
public:
    uint8_t *payloadBuffer(const sMsgHeader_t &header) override
    {
        // Filled with 0xEE so that bytes the reader fails to write tend to show up as a mismatch
        // instead of as zeros.
        m_buffer.assign(header.payloadSize, 0xEE);
        return m_buffer.data();
    }
    bool frameComplete(const sMsgHeader_t &header, uint8_t *payload) override
    {
        // The payload is copied because the next frame reuses the buffer. With size 0 the pointer
        // is not touched, as an empty vector's data() may be null.
        frames.push_back({header, header.payloadSize ? std::vector<uint8_t>(payload, payload + header.payloadSize)
                                                     : std::vector<uint8_t>{}});
        return true;
    }
    std::vector<Collected> frames;

private:
    std::vector<uint8_t> m_buffer;
};

// Writes header and payload as one frame, with msgId set to appId + 1. Byte i is appId * 31 + i
// modulo 256: app 48 starts at 208 and wraps to 0 at byte 48. expectSample relies on both rules.
void append(std::vector<uint8_t> &stream, uint32_t sync, uint32_t appId, uint32_t size)
{
    const sMsgHeader_t h = quorix::makeHeader(sync, appId, appId + 1, size);
    stream.insert(stream.end(), reinterpret_cast<const uint8_t *>(&h), reinterpret_cast<const uint8_t *>(&h) + 28);
    for (uint32_t i = 0; i < size; ++i)
        stream.push_back(uint8_t(appId * 31 + i));
}

// Three frames: a payload, a zero-size one and a control frame.
std::vector<uint8_t> sampleStream()
{
    std::vector<uint8_t> s;
    append(s, QUORIX_SYNC_WORD, 48, 80);
    append(s, QUORIX_SYNC_WORD, 32, 0);
    // In a control frame the opcode takes the place of the appId. The stream is now 168 bytes
    // long: 108, 28 and 32.
    append(s, quorix::CONTROL_SYNC, quorix::OP_PONG, 4);
    return s;
}

void expectSample(const std::vector<Collected> &frames)
{
    // A fatal check, because the loop below indexes three frames.
    ASSERT_EQ(frames.size(), 3u);
    const uint32_t apps[] = {48, 32, quorix::OP_PONG};
    const uint32_t sizes[] = {80, 0, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].header.appId, apps[i]);
        EXPECT_EQ(frames[i].header.msgId, apps[i] + 1);
        ASSERT_EQ(frames[i].payload.size(), sizes[i]);
        for (uint32_t b = 0; b < sizes[i]; ++b)
            ASSERT_EQ(frames[i].payload[b], uint8_t(apps[i] * 31 + b));
    }
}

TEST(QuorixFrameReader, ReassemblesFramesSplitAtEveryPosition)
{
    const std::vector<uint8_t> stream = sampleStream();
    // Both ends are included, so a feed of zero bytes is tried before and after the data. Cut 28
    // falls between header and payload, cut 108 between two frames.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        quorix::FrameReader reader;
        CollectingSink sink;
        ASSERT_EQ(reader.feed(stream.data(), cut, sink), quorix::FrameReader::Result::Drained);
        ASSERT_EQ(reader.feed(stream.data() + cut, stream.size() - cut, sink), quorix::FrameReader::Result::Drained);
        expectSample(sink.frames);
        // After the last frame the reader must be ready for a new header, with no bytes held back.
        EXPECT_FALSE(reader.midFrame());
    }
    quorix::FrameReader reader;
    CollectingSink sink;
    // 168 feeds of one byte: header and payload must both build up over many calls, not just over
    // two.
    for (uint8_t byte : stream)
        ASSERT_EQ(reader.feed(&byte, 1, sink), quorix::FrameReader::Result::Drained);
    expectSample(sink.frames);
}

TEST(QuorixFrameReader, RejectsBadHeadersAfterDeliveringWhatCameBefore)
{
    struct Case
    {
        const char *name;
        uint32_t sync;
        uint32_t size;
        const char *error;
    };
    // An empty error text marks the case that must be accepted. MAX_PAYLOAD is 8388608, so the two
    // size cases lie on either side of the limit.
    const Case cases[] = {
        {"wrong sync", 0xFA5005B2, 0, "wrong sync word 0xfa5005b2"},
        {"oversize", QUORIX_SYNC_WORD, quorix::MAX_PAYLOAD + 1, "payload of 8388609 bytes exceeds the limit"},
        {"largest payload is fine", QUORIX_SYNC_WORD, quorix::MAX_PAYLOAD, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream;
        // A good frame goes first in the same feed; it must be delivered even if the next header
        // is refused.
        append(stream, QUORIX_SYNC_WORD, 1, 3);
        const sMsgHeader_t bad = quorix::makeHeader(c.sync, 2, 2, c.size);
        stream.insert(stream.end(), reinterpret_cast<const uint8_t *>(&bad),
                      reinterpret_cast<const uint8_t *>(&bad) + 28);
        quorix::FrameReader reader;
        CollectingSink sink;
        const auto result = reader.feed(stream.data(), stream.size(), sink);
        // One frame in every case: the largest payload is accepted too, but just its header is
        // sent, so that frame stays unfinished.
        EXPECT_EQ(sink.frames.size(), 1u);
        EXPECT_EQ(reader.error(), c.error);
        // The first character of an empty text is zero, which selects Drained.
        EXPECT_EQ(result, *c.error ? quorix::FrameReader::Result::Error : quorix::FrameReader::Result::Drained);
    }
}

TEST(QuorixFrameReader, PairListsMustMatchTheirCount)
{
    const uint32_t pairs[] = {48, 7, 32, 1};
    std::vector<uint8_t> payload = quorix::pairListPayload(2, pairs);
    std::vector<uint64_t> keys;
    ASSERT_TRUE(quorix::parsePairList(payload.data(), payload.size(), keys));
    // The keys must come out in the order of the list.
    EXPECT_EQ(keys, (std::vector<uint64_t>{quorix::pairKey(48, 7), quorix::pairKey(32, 1)}));
    // One byte short cuts into the last pair, and three bytes are too few even for the count.
    EXPECT_FALSE(quorix::parsePairList(payload.data(), payload.size() - 1, keys));
    EXPECT_FALSE(quorix::parsePairList(payload.data(), 3, keys));
    payload[0] = 0xFF;   // a count far beyond the payload
    EXPECT_FALSE(quorix::parsePairList(payload.data(), payload.size(), keys));
}

} // namespace
