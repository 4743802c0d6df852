// The SNTP client: request and time stamp coding in exact bytes, datagrams
// of every length from an in-test responder, the derived delay and offset,
// and real answers of chronyd, all in a private loopback-only network.

#include "chronyserver.h"
#include "namespaces.h"
#include "ntpclient.h"
#include "temproot.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QtEndian>

#include <functional>

// The signal spy keeps the arguments as QVariant, and reading an address back with
// value<QHostAddress>() needs this declaration. It has to stand outside the namespaces and before
// the first use.
Q_DECLARE_METATYPE(QHostAddress)

namespace {

// Turns the outcome into one string, empty on success, so that it can be kept in a constant and
// tested later.
std::string enterNetwork()
{
    std::string error;
    return vyx::test::enterPrivateNetwork(&error) ? std::string() : error;
}

// Runs during static initialisation, before main creates the application object and thus before
// any socket exists. Sockets belong to the network they were created in, so a later switch would
// leave them outside. A failure cannot be reported here and waits for initTestCase.
const std::string g_networkError = enterNetwork();
const QHostAddress kLoopback(QHostAddress::LocalHost);

// An NTP time stamp is eight bytes: whole seconds, then the fraction in units of 1/2^32 second,
// both big-endian.
QByteArray stamp(quint32 seconds, quint32 fraction)
{
    uchar bytes[8];
    qToBigEndian(seconds, bytes);
    qToBigEndian(fraction, bytes + 4);
    // The length is given explicitly because the bytes may contain zeros, which would otherwise
    // end the array early.
    return QByteArray(reinterpret_cast<const char *>(bytes), 8);
}

// A packet whose four stamps read as the given milliseconds since 1970 (the
// fraction rounded up, as the reading truncates).
QByteArray packetOf(qint64 reference, qint64 origin, qint64 receive, qint64 transmit)
{
    QByteArray packet(48, '\0');
    const qint64 stamps[] = {reference, origin, receive, transmit};
    for (int k = 0; k < 4; ++k) {
        // Moves the time from the 1970 epoch to the 1900 epoch of NTP. The sum must not be
        // negative and its seconds must fit 32 bits.
        const qint64 t = stamps[k] + ntp::kEpochOffsetMs;
        // Adding 999 before the division rounds up. For 1 ms this gives 4294968, which reads back
        // as 1; rounded down it would be 4294967 and read back as 0.
        const quint32 fraction = quint32((((t % 1000) << 32) + 999) / 1000);
        // The four stamps lie side by side from byte 16: reference at 16, origin at 24, receive at
        // 32, transmit at 40.
        packet.replace(16 + 8 * k, 8, stamp(quint32(t / 1000), fraction));
    }
    return packet;
}

// Sends with `send` once a second until `answered`, at most five times: a
// request to chronyd was once seen to go unanswered on a busy machine, and
// an NTP client asks again.
bool sendUntilAnswered(const std::function<void()> &send, const std::function<bool()> &answered)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        send();
        if (QTest::qWaitFor(answered, 1000))
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared. A slot ending in _data
// fills the table for its namesake, which then runs once per row.
class TestNtpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestBytes_data();
    void requestBytes();
    void stampReading_data();
    void stampReading();
    void datagramLengths_data();
    void datagramLengths();
    void delayAndOffset_data();
    void delayAndOffset();
    void repliesShareTheirPacket();
    void unboundSocketSendsNothing();
    void chronyAnswers();
    void unsynchronisedChronyStillAnswers();
};

void TestNtpClient::initTestCase()
{
    // A failure here keeps the other tests from running, so none of them works outside the private
    // network.
    QVERIFY2(g_networkError.empty(), g_networkError.c_str());
    qRegisterMetaType<QHostAddress>();
}

void TestNtpClient::requestBytes_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QByteArray>("transmit");

    // 0x83AA7E80 is 2208988800, the seconds from 1900 to 1970. Half a second is half of 2^32, or
    // 0x80000000, and 1 ms is 4294967.296 units, cut to 4294967 or 0x418937.
    QTest::newRow("1970-01-01 00:00:00.000") << qint64(0) << QByteArray::fromHex("83AA7E8000000000");
    QTest::newRow("1970-01-01 00:00:00.500") << qint64(500) << QByteArray::fromHex("83AA7E8080000000");
    QTest::newRow("1 ms") << qint64(1) << QByteArray::fromHex("83AA7E8000418937");
}

void TestNtpClient::requestBytes()
{
    QFETCH(qint64, msecs);
    QFETCH(QByteArray, transmit);

    QByteArray expected(48, '\0');
    // 0x23 is 00 100 011 in bits: no leap warning, version 4, mode 3 for a client. Apart from this
    // byte and the transmit stamp, the request must be all zeros.
    expected[0] = char(0x23);
    expected.replace(40, 8, transmit);
    QCOMPARE(ntp::requestPacket(msecs).toHex(), expected.toHex());
}

void TestNtpClient::stampReading_data()
{
    QTest::addColumn<QByteArray>("stamp");
    QTest::addColumn<qint64>("msecs");

    QTest::newRow("half a second") << stamp(0x83AA7E80, 0x80000000) << qint64(500);
    // The fraction written for 1 ms is slightly too small: 4294967 * 1000 / 2^32 is just under 1
    // and truncates to 0. Writing and then reading a time can thus lose a millisecond.
    QTest::newRow("1 ms as written reads 0") << stamp(0x83AA7E80, 0x418937) << qint64(0);
    QTest::newRow("a second later") << stamp(0x83AA7E81, 0) << qint64(1000);
    // An all-zero stamp is read as the start of 1900, a negative number of milliseconds, and gets
    // no special meaning.
    QTest::newRow("1900") << stamp(0, 0) << -ntp::kEpochOffsetMs;
    // The largest seconds value must be treated as unsigned; as a signed number it would be -1 and
    // land before 1900.
    QTest::newRow("end of era 0") << stamp(0xFFFFFFFF, 0) << qint64(0xFFFFFFFF) * 1000 - ntp::kEpochOffsetMs;
}

void TestNtpClient::stampReading()
{
    // QFETCH names the variable after the column, so inside this function `stamp` is the row's
    // bytes and hides the helper of that name.
    QFETCH(QByteArray, stamp);
    QFETCH(qint64, msecs);
    QCOMPARE(ntp::stampToMSecs(reinterpret_cast<const uchar *>(stamp.constData())), msecs);

    // The same bytes at the transmit position check that the reply's accessor reads from byte 40
    // and agrees with the bare function.
    QByteArray packet(48, '\0');
    packet.replace(40, 8, stamp);
    QCOMPARE(NtpReply(packet, QDateTime()).transmitTime().toMSecsSinceEpoch(), msecs);
}

void TestNtpClient::datagramLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");

    // 48 bytes is the fixed NTP header, so 47 is the longest datagram to be dropped. 68 is the
    // size a reply keeps, and 100 tests the cut.
    QTest::newRow("47") << 47 << false;
    QTest::newRow("48") << 48 << true;
    QTest::newRow("68") << 68 << true;
    QTest::newRow("100") << 100 << true;
}

void TestNtpClient::datagramLengths()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);

    // With port 0 the system chooses a free one.
    NtpClient client(kLoopback, 0);
    QUdpSocket responder;
    QVERIFY(responder.bind(kLoopback, 0));
    QSignalSpy replies(&client, &NtpClient::replyReceived);
    // The client's port, from the request it sends.
    QVERIFY(client.sendRequest(kLoopback, responder.localPort()));
    QVERIFY(QTest::qWaitFor([&] { return responder.hasPendingDatagrams(); }, 5000));
    QHostAddress clientAddress;
    quint16 clientPort = 0;
    // Larger than a request, so one that was too long would show up in the size instead of being
    // cut to 48.
    QByteArray request(100, '\0');
    QCOMPARE(responder.readDatagram(request.data(), request.size(), &clientAddress, &clientPort), qint64(48));

    QByteArray datagram(length, '\0');
    // Bytes 1, 2, 3 and so on up to at most 100: each position has its own value and none is zero,
    // so both a shifted copy and the zero padding would be noticed.
    for (int k = 0; k < length; ++k)
        datagram[k] = char(k + 1);
    const QDateTime before = QDateTime::currentDateTime();
    responder.writeDatagram(datagram, clientAddress, clientPort);
    // A second, valid datagram shows that a dropped one did not stop the reading.
    responder.writeDatagram(QByteArray(48, '\x7f'), clientAddress, clientPort);
    QVERIFY(QTest::qWaitFor([&] { return replies.count() == (accepted ? 2 : 1); }, 5000));
    // Time for a surplus reply to turn up; without it the count below could pass before a wrongly
    // accepted datagram was read.
    QTest::qWait(50);
    QCOMPARE(replies.count(), accepted ? 2 : 1);

    // The first reply belongs to the tested datagram if that was accepted, otherwise to the valid
    // one sent after it.
    const auto first = replies.first();
    QCOMPARE(first.at(0).value<QHostAddress>(), kLoopback);
    QCOMPARE(first.at(1).value<quint16>(), responder.localPort());
    const NtpReply reply = first.at(2).value<NtpReply>();
    if (accepted) {
        // The packet of a reply is always 68 bytes. 48 received bytes gain 20 zeros, 68 stay as
        // they are, and of 100 the first 68 remain.
        QByteArray expected = datagram.left(68);
        expected.append(QByteArray(68 - expected.size(), '\0'));
        QCOMPARE(reply.packet().toHex(), expected.toHex());
        QVERIFY(reply.destinationTime() >= before);
    } else {
        QCOMPARE(reply.packet(), QByteArray(68, '\x7f').left(48) + QByteArray(20, '\0'));
    }
}

void TestNtpClient::delayAndOffset_data()
{
    QTest::addColumn<qint64>("t1");
    QTest::addColumn<qint64>("t2");
    QTest::addColumn<qint64>("t3");
    QTest::addColumn<qint64>("t4");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<qint64>("offset");

    const qint64 base = 1765000000000; // a time of 2025
    // The delay is (t4 - t1) - (t3 - t2), here 30 - 10 = 20. The offset is ((t2 - t1) + (t3 - t4))
    // / 2, here (50 + 30) / 2 = 40.
    QTest::newRow("0 50 60 30") << base << base + 50 << base + 60 << base + 30 << qint64(20) << qint64(40);
    // The sum is 0 + (0 - 3) = -3. Integer division cuts towards zero and gives -1; a right shift
    // would give -2.
    QTest::newRow("sum -3 truncates to -1") << base << base << base << base + 3 << qint64(3) << qint64(-1);
    QTest::newRow("sum 3 truncates to 1") << base << base + 3 << base + 3 << base + 3 << qint64(3) << qint64(1);
}

void TestNtpClient::delayAndOffset()
{
    QFETCH(qint64, t1);
    QFETCH(qint64, t2);
    QFETCH(qint64, t3);
    QFETCH(qint64, t4);
    QFETCH(qint64, delay);
    QFETCH(qint64, offset);

    // The fourth time is not in the packet: it is the arrival time and goes in separately.
    const NtpReply reply(packetOf(0, t1, t2, t3), QDateTime::fromMSecsSinceEpoch(t4));
    // The stamps are checked first, so that a wrong delay or offset below cannot come from a time
    // lost in the coding.
    QCOMPARE(reply.originTime().toMSecsSinceEpoch(), t1);
    QCOMPARE(reply.receiveTime().toMSecsSinceEpoch(), t2);
    QCOMPARE(reply.transmitTime().toMSecsSinceEpoch(), t3);
    QCOMPARE(reply.roundTripDelay(), delay);
    QCOMPARE(reply.localClockOffset(), offset);
}

void TestNtpClient::repliesShareTheirPacket()
{
    const NtpReply empty;
    QCOMPARE(empty.packet(), QByteArray(68, '\0'));
    QVERIFY(empty.destinationTime().isNull());
    const NtpReply reply(packetOf(1000, 2000, 3000, 4000), QDateTime::fromMSecsSinceEpoch(5000));
    NtpReply copy = reply;
    // Assigning to the copy must replace what it refers to and leave the original's data alone.
    // The original still reads its own times afterwards, while the copy is back to 68 zeros.
    copy = NtpReply();
    QCOMPARE(reply.transmitTime().toMSecsSinceEpoch(), qint64(4000));
    QCOMPARE(reply.referenceTime().toMSecsSinceEpoch(), qint64(1000));
    QCOMPARE(copy.packet(), QByteArray(68, '\0'));
}

void TestNtpClient::unboundSocketSendsNothing()
{
    QUdpSocket responder;
    QVERIFY(responder.bind(kLoopback, 0));
    // An address this namespace does not have: the bind fails.
    NtpClient client(QHostAddress("192.0.2.1"), 0);
    QVERIFY(!client.sendRequest(kLoopback, responder.localPort()));
    // Gives a datagram sent in spite of the failure time to arrive, so that the empty queue means
    // something.
    QTest::qWait(100);
    QVERIFY(!responder.hasPendingDatagrams());
}

void TestNtpClient::chronyAnswers()
{
    // Declared before the server so that it is destroyed after it and the directory outlives its
    // user.
    vyx::test::TempRoot root;
    vyx::test::ChronyServer chrony(QString::fromStdString(root.mkdir("/chrony")));
    QVERIFY(chrony.running());

    NtpClient client;
    QSignalSpy replies(&client, &NtpClient::replyReceived);
    QVERIFY(sendUntilAnswered([&] { QVERIFY(client.sendRequest(kLoopback, 123)); },
                              [&] { return replies.count() > 0; }));
    // isEqual also accepts the IPv4 address in its IPv6-mapped form, which a socket bound to both
    // protocols can report.
    QVERIFY(replies.first().at(0).value<QHostAddress>().isEqual(kLoopback));
    QCOMPARE(replies.first().at(1).value<quint16>(), quint16(123));
    const NtpReply reply = replies.first().at(2).value<NtpReply>();
    QVERIFY(qAbs(reply.transmitTime().msecsTo(QDateTime::currentDateTime())) < 1000);
    QCOMPARE(reply.packet().at(0) & 0x07, 4); // server mode

    // Through a relay that keeps the request: the server returns its
    // transmit stamp as the originate stamp, byte for byte.
    QUdpSocket relay;
    QVERIFY(relay.bind(kLoopback, 0));
    // A second socket towards the server keeps its answers apart from the client's requests, which
    // arrive on the relay.
    QUdpSocket upstream;
    QVERIFY(upstream.bind(kLoopback, 0));
    // Drops the direct replies, otherwise the wait for a relayed one would be satisfied at once.
    replies.clear();
    QVERIFY(client.sendRequest(kLoopback, relay.localPort()));
    QVERIFY(QTest::qWaitFor([&] { return relay.hasPendingDatagrams(); }, 5000));
    QHostAddress clientAddress;
    quint16 clientPort = 0;
    QByteArray request(48, '\0');
    relay.readDatagram(request.data(), request.size(), &clientAddress, &clientPort);
    // Every retry sends the same stored bytes, so even a late answer to an earlier try carries the
    // stamp that is compared.
    QVERIFY(sendUntilAnswered([&] { upstream.writeDatagram(request, kLoopback, 123); },
                              [&] { return upstream.hasPendingDatagrams(); }));
    const QByteArray answer = upstream.receiveDatagram().data();
    // Sent from the relay's own socket, so that the client sees the answer come from the address
    // it had asked.
    relay.writeDatagram(answer, clientAddress, clientPort);
    QVERIFY(QTest::qWaitFor([&] { return replies.count() > 0; }, 5000));
    const NtpReply relayed = replies.first().at(2).value<NtpReply>();
    // Bytes 24 to 31 hold the originate stamp, 40 to 47 the transmit stamp. Comparing bytes also
    // catches differences below a millisecond, which the time accessors would hide.
    QCOMPARE(relayed.packet().mid(24, 8).toHex(), request.mid(40, 8).toHex());
}

void TestNtpClient::unsynchronisedChronyStillAnswers()
{
    vyx::test::TempRoot root;
    vyx::test::ChronyServer chrony(QString::fromStdString(root.mkdir("/chrony")), false);
    QVERIFY(chrony.running());
    NtpClient client;
    QSignalSpy replies(&client, &NtpClient::replyReceived);
    QVERIFY(sendUntilAnswered([&] { QVERIFY(client.sendRequest(kLoopback, 123)); },
                              [&] { return replies.count() > 0; }));
    const QByteArray packet = replies.first().at(2).value<NtpReply>().packet();
    // The indicator is the top two bits. Without the cast a signed char with its top bit set would
    // be negative, and the shift would give -1 instead of 3.
    QCOMPARE(uchar(packet.at(0)) >> 6, 3); // leap indicator: not synchronised
    QCOMPARE(int(packet.at(1)), 0);        // stratum
}

// Creates a QCoreApplication, which gives the sockets and waits their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestNtpClient)
#include "test_ntpclient.moc"
