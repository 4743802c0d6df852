#pragma once
// One SNTP answer: the received packet (48-byte header plus the optional key
// id and digest, 68 bytes, unfilled bytes 0) with the local time it arrived.
// Implicitly shared. The time stamp codec works on milliseconds since 1970,
// so it can be checked without a clock.

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>

namespace ntp {

constexpr int kHeaderSize = 48;
constexpr int kPacketSize = 68;
// Milliseconds from 1900-01-01 to 1970-01-01.
constexpr qint64 kEpochOffsetMs = 2208988800000LL;

// A client request (version 4, mode 3) whose transmit stamp is `msecsSinceEpoch`.
QByteArray requestPacket(qint64 msecsSinceEpoch);
// The 8-byte big-endian time stamp at `stamp` in milliseconds since 1970,
// the fraction truncated; era 0 only.
qint64 stampToMSecs(const uchar *stamp);

} // namespace ntp

class NtpReplyPrivate;

class NtpReply
{
public:
    // A zeroed packet and a null destination time.
    NtpReply();
    // The first 68 bytes of `datagram`, zero-padded.
    NtpReply(const QByteArray &datagram, const QDateTime &destinationTime);
    NtpReply(const NtpReply &other);
    NtpReply &operator=(const NtpReply &other);
    ~NtpReply();

    QDateTime referenceTime() const;
    QDateTime originTime() const;
    QDateTime receiveTime() const;
    QDateTime transmitTime() const;
    QDateTime destinationTime() const;
    // (T4 - T1) - (T3 - T2) in ms.
    qint64 roundTripDelay() const;
    // ((T2 - T1) + (T3 - T4)) / 2 in ms, truncated toward zero.
    qint64 localClockOffset() const;

    // The 68 packet bytes.
    QByteArray packet() const;

private:
    QDateTime stampAt(int offset) const;

    QSharedDataPointer<NtpReplyPrivate> d;
};

Q_DECLARE_METATYPE(NtpReply)
