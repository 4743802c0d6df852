/*
 * Encodes SNTP requests and decodes replies by byte offset. The packet is kept raw and each time
 * is decoded when asked for; delay and offset are then computed from the four times.
 */
#include "ntpreply.h"

#include <QSharedData>
#include <QtEndian>

#include <cstring>

namespace ntp {

QByteArray requestPacket(qint64 msecsSinceEpoch)
{
    uchar packet[kHeaderSize] = {};
    packet[0] = 0x23; // leap 0, version 4, mode 3
    const qint64 t = msecsSinceEpoch + kEpochOffsetMs;
    qToBigEndian(quint32(t / 1000), packet + 40);
    // The rest of the second becomes a 32-bit binary fraction: 500 ms gives (500 << 32) / 1000 =
    // 0x80000000, which stampToMSecs() turns back into 500.
    qToBigEndian(quint32(((t % 1000) << 32) / 1000), packet + 44);
    return QByteArray(reinterpret_cast<const char *>(packet), kHeaderSize);
}

qint64 stampToMSecs(const uchar *stamp)
{
    const qint64 seconds = qFromBigEndian<quint32>(stamp);
    const qint64 fraction = qFromBigEndian<quint32>(stamp + 4);
    return seconds * 1000 + ((fraction * 1000) >> 32) - kEpochOffsetMs;
}

} // namespace ntp

class NtpReplyPrivate : public QSharedData
{
public:
    uchar packet[ntp::kPacketSize] = {};
    QDateTime destinationTime;
};

NtpReply::NtpReply()
    : d(new NtpReplyPrivate)
{
}

NtpReply::NtpReply(const QByteArray &datagram, const QDateTime &destinationTime)
    : d(new NtpReplyPrivate)
{
    std::memcpy(d->packet, datagram.constData(), size_t(qMin(datagram.size(), ntp::kPacketSize)));
    d->destinationTime = destinationTime;
}

// Defaulted here and not in the header because QSharedDataPointer needs the complete
// NtpReplyPrivate.
NtpReply::NtpReply(const NtpReply &other) = default;
NtpReply &NtpReply::operator=(const NtpReply &other) = default;
NtpReply::~NtpReply() = default;

QDateTime NtpReply::stampAt(int offset) const
{
    return QDateTime::fromMSecsSinceEpoch(ntp::stampToMSecs(d->packet + offset));
}

QDateTime NtpReply::referenceTime() const
{
    return stampAt(16);
}

QDateTime NtpReply::originTime() const
{
    return stampAt(24);
}

QDateTime NtpReply::receiveTime() const
{
    return stampAt(32);
}

QDateTime NtpReply::transmitTime() const
{
    return stampAt(40);
}

QDateTime NtpReply::destinationTime() const
{
    return d->destinationTime;
}

qint64 NtpReply::roundTripDelay() const
{
    // With T1 = 0, T2 = 130, T3 = 140 and T4 = 50 the delay is 50 - 10 = 40.
    return originTime().msecsTo(destinationTime()) - receiveTime().msecsTo(transmitTime());
}

qint64 NtpReply::localClockOffset() const
{
    // The same times give (130 + 90) / 2 = 110; positive means the server is ahead.
    return (originTime().msecsTo(receiveTime()) + destinationTime().msecsTo(transmitTime())) / 2;
}

QByteArray NtpReply::packet() const
{
    return QByteArray(reinterpret_cast<const char *>(d->packet), ntp::kPacketSize);
}
