#pragma once
// The simulator's own broker connection over the wire protocol (quorixwire.h),
// separate from libQuorix, whose single per-process connection belongs to the
// code under test. Non-blocking; reads on a socket notifier of the thread that
// opened it.

#include "quorixwire.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace devsim {

class BrokerLink : private quorix::FrameReader::Sink
{
public:
    using FrameHandler = std::function<void(const sMsgHeader_t &, const QByteArray &)>;
    using LostHandler = std::function<void(const QString &reason)>;

    BrokerLink(FrameHandler onFrame, LostHandler onLost);
    ~BrokerLink() override;

    // Connects to `path`, says HELLO as `name` and subscribes `pairWords`
    // (app id, msg id, ...); returns once the broker has confirmed them with
    // a PONG. False with error() set when the broker cannot be reached.
    bool open(const std::string &path, const std::string &name, const std::vector<uint32_t> &pairWords);
    // Writes one data frame; false (and the lost handler) when the broker is gone.
    bool send(uint32_t appId, uint32_t msgId, uint32_t sender, const QByteArray &payload);
    const QString &error() const { return m_error; }

private:
    uint8_t *payloadBuffer(const sMsgHeader_t &header) override;
    bool frameComplete(const sMsgHeader_t &header, uint8_t *payload) override;
    bool sendFrame(const sMsgHeader_t &header, const void *payload);
    bool awaitPong();
    void readable();
    void lose(const QString &reason);

    FrameHandler m_onFrame;
    LostHandler m_onLost;
    int m_fd = -1;
    bool m_lost = false;
    bool m_ponged = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quorix::FrameReader m_reader;
    QByteArray m_payload;
    QString m_error;
};

} // namespace devsim
