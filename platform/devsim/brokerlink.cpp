/*
 * Holds one broker connection and turns its byte stream into calls of the frame handler. open()
 * sends HELLO, the subscriptions and a PING, then reads the socket itself until the PONG arrives;
 * only then does a notifier take over the reading. In both phases the frame reader gets its memory
 * from payloadBuffer() and reports to frameComplete(). Once the link is open, a failed read or
 * write goes through lose(), which tells the owner once.
 */
#include "brokerlink.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace devsim {

namespace {

constexpr int SEND_TIMEOUT_MS = 5000;
constexpr size_t READ_BUDGET = 4u * 1024 * 1024;
constexpr int HANDSHAKE_TIMEOUT_MS = 5000;

} // namespace

BrokerLink::BrokerLink(FrameHandler onFrame, LostHandler onLost)
    : m_onFrame(std::move(onFrame)), m_onLost(std::move(onLost))
{
}

BrokerLink::~BrokerLink()
{
    // The notifier goes first, so it never watches a descriptor number that is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BrokerLink::open(const std::string &path, const std::string &name, const std::vector<uint32_t> &pairWords)
{
    const std::string pathError = quorix::socketPathError(path);
    if (!pathError.empty()) {
        m_error = "broker " + QString::fromStdString(pathError);
        return false;
    }
    m_fd = quorix::connectSocket(path);
    if (m_fd < 0) {
        m_error = QString("cannot connect to the broker at %1").arg(QString::fromStdString(path));
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    quorix::enlargeSendBuffer(m_fd);
    const std::vector<uint8_t> hello = quorix::helloPayload(name);
    // The count is in pairs, two words each: six words make three pairs.
    const std::vector<uint8_t> sub = quorix::pairListPayload(uint32_t(pairWords.size() / 2), pairWords.data());
    if (!sendFrame(quorix::makeHeader(quorix::CONTROL_SYNC, quorix::OP_HELLO, 0, uint32_t(hello.size())), hello.data())
        || !sendFrame(quorix::makeHeader(quorix::CONTROL_SYNC, quorix::OP_SUB, 0, uint32_t(sub.size())), sub.data())) {
        m_error = "the broker closed the connection";
        return false;
    }
    if (!awaitPong()) {
        m_error = "the broker did not confirm the subscriptions";
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readable(); });
    return true;
}

bool BrokerLink::awaitPong()
{
    const uint32_t token = 1;
    if (!sendFrame(quorix::makeHeader(quorix::CONTROL_SYNC, quorix::OP_PING, 0, sizeof token), &token))
        return false;
    using Result = quorix::FrameReader::Result;
    while (!m_ponged) {
        pollfd p{m_fd, POLLIN, 0};
        // poll() gives 0 on a timeout and -1 on an error; both end the handshake. The limit holds
        // for each wait, not for the handshake as a whole.
        if (::poll(&p, 1, HANDSHAKE_TIMEOUT_MS) != 1)
            return false;
        const Result r = m_reader.readFrom(m_fd, *this, READ_BUDGET);
        if (r == Result::Closed || r == Result::Error)
            return false;
    }
    return true;
}

bool BrokerLink::sendFrame(const sMsgHeader_t &header, const void *payload)
{
    // The expected count covers header and payload, so a partly written frame counts as a failure.
    return quorix::writeFrame(m_fd, header, payload, SEND_TIMEOUT_MS) == quorix::HEADER_SIZE + header.payloadSize;
}

bool BrokerLink::send(uint32_t appId, uint32_t msgId, uint32_t sender, const QByteArray &payload)
{
    // Without a notifier open() has not finished, so a handler that answers a frame during the
    // handshake just gets false. The test also guarantees lose() a notifier to disable.
    if (!m_notifier || m_lost)
        return false;
    sMsgHeader_t header = quorix::makeHeader(QUORIX_SYNC_WORD, appId, msgId, uint32_t(payload.size()));
    header.sender = sender;
    if (sendFrame(header, payload.constData()))
        return true;
    lose("the broker closed the connection");
    return false;
}

uint8_t *BrokerLink::payloadBuffer(const sMsgHeader_t &header)
{
    // One buffer serves every frame. QByteArray is implicitly shared, so a copy that a handler
    // keeps detaches here and is not overwritten by the next frame.
    m_payload.resize(int(header.payloadSize));
    return reinterpret_cast<uint8_t *>(m_payload.data());
}

bool BrokerLink::frameComplete(const sMsgHeader_t &header, uint8_t *)
{
    // Data frames that arrive before the PONG are handed on too, so the handler must be ready
    // before open() is called.
    if (header.syncWord == QUORIX_SYNC_WORD)
        m_onFrame(header, header.payloadSize ? m_payload : QByteArray());
    else if (header.appId == quorix::OP_PONG)
        m_ponged = true;
    // Read after the handler has run, since a send made inside it can lose the link.
    return !m_lost;
}

void BrokerLink::readable()
{
    using Result = quorix::FrameReader::Result;
    const Result r = m_reader.readFrom(m_fd, *this, READ_BUDGET);
    if (r == Result::Closed)
        lose("the broker closed the connection");
    else if (r == Result::Error)
        lose("broker connection failed: " + QString::fromStdString(m_reader.error()));
}

void BrokerLink::lose(const QString &reason)
{
    if (m_lost)
        return;
    // Set before the handler runs, so a failure that it causes itself cannot report the loss a
    // second time.
    m_lost = true;
    // No more read events: a dead socket stays readable for ever.
    m_notifier->setEnabled(false);
    m_onLost(reason);
}

} // namespace devsim
