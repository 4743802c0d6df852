// The broker link against a real broker on a temporary socket, with a peer
// client playing the device services: every received pair becomes its signal
// on the GUI thread with the record's bytes, camera frames reach newImage,
// the senders write the exact header, and a vanished broker leaves the link
// quiet instead of spinning.

#include "test_quorixfixture.h"

#include "msgcatalogue.h"
#include "quorixpeer.h"
#include "quorixreceiver.h"
#include "temproot.h"

#include <QTest>

#include <cstring>
#include <memory>

using namespace quorixlinktest;
using quorixtest::Frame;
using quorixtest::RawClient;

// Lets QVariant hold byte vectors, which the payload columns and QFETCH need.
Q_DECLARE_METATYPE(std::vector<uint8_t>)

namespace {

// Ends every case: whatever the case sent, this arrives after it.
constexpr uint32_t FENCE_VALUE = 0xFE7CE;

// The value in host byte order, CE E7 0F 00 on a little-endian machine. Its four bytes fill one
// inclinometer status record exactly, so it passes the length check.
std::vector<uint8_t> fenceRecord()
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &FENCE_VALUE, 4);
    return bytes;
}

} // namespace

// All cases share one broker, peer and link, made once in initTestCase(). Qt Test runs the slots
// in the order they are declared, so a case that breaks the shared setup has to come after the
// others.
class TestQuorixLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void receivedMessages_data();
    void receivedMessages();
    void cameraFrames();
    void sending_data();
    void sending();
    void signalArgumentsRegistered();
    // Last: takes the broker away.
    void brokerGone();
    void cleanupTestCase();

private:
    // Sends the payload, then the fence; waits until the fence has arrived.
    void sendAndFence(uint32_t appId, uint32_t msgId, const std::vector<uint8_t> &payload);

    // Declared first and so destroyed last, after the broker whose socket lies inside it.
    vyx::test::TempRoot m_root;
    std::string m_socket;
    std::unique_ptr<quorixtest::BrokerRunner> m_broker;
    std::unique_ptr<RawClient> m_peer;
    std::unique_ptr<BrokerLink> m_link;
    std::unique_ptr<SignalRecorder> m_recorder;
    // The two captures are replaced for each case, so a case sees only its own output.
    std::unique_ptr<DebugCapture> m_debug;
    std::unique_ptr<StderrCapture> m_stderr;
};

void TestQuorixLink::initTestCase()
{
    registerQuorixMessageTypes();
    m_socket = m_root.mkdir("/run") + "/quorix.sock";
    // Set while neither broker nor link exists, so none of their threads can be reading the
    // environment during the change.
    qputenv("QUORIX_SOCKET", QByteArray::fromStdString(m_socket));
    quorix::BrokerOptions options;
    options.socketPath = m_socket;
    m_broker = std::make_unique<quorixtest::BrokerRunner>(options);
    QVERIFY(m_broker->listening());
    m_peer = std::make_unique<RawClient>(m_socket, "device services");
    QVERIFY(m_peer->connected());
    // Has to precede the link: its first message could otherwise pass before the peer has asked
    // for it, and the receive() below would get nothing.
    m_peer->subscribe({{APP_ID_GUI, MSG_ID_GUI_INIT_DONE}});
    QVERIFY(m_peer->sync());

    m_link = std::make_unique<BrokerLink>(QuorixReceivers{}, [this](QuorixController *controller) {
        // Built inside the callback to connect before the thread starts, yet on the test's thread,
        // which is where its queued records are then delivered.
        m_recorder = std::make_unique<SignalRecorder>(controller);
    });
    // Waits for the start; the broker has taken the link's subscriptions
    // once the peer sees this message, which the link sent after them.
    QuorixController::sendMessage(MSG_ID_GUI_INIT_DONE, 0, nullptr);
    const std::optional<Frame> ready = m_peer->receive();
    // QVERIFY returns on failure, so the empty optional is not dereferenced below.
    QVERIFY(ready);
    QCOMPARE(ready->header.msgId, MSG_ID_GUI_INIT_DONE);
}

void TestQuorixLink::init()
{
    // Drops what earlier cases recorded; the tests count records and would otherwise see too many.
    m_recorder->clear();
    m_debug = std::make_unique<DebugCapture>();
    m_stderr = std::make_unique<StderrCapture>();
}

// Qt Test calls this after a failed case too, so descriptor 2 is restored either way. The captures
// go in the reverse of the order init() made them.
void TestQuorixLink::cleanup()
{
    m_stderr.reset();
    m_debug.reset();
}

// Both messages travel over the same peer connection, so once the fence is recorded the payload's
// signal has either been recorded before it or is not coming. That lets a test prove that nothing
// was emitted without sleeping.
void TestQuorixLink::sendAndFence(uint32_t appId, uint32_t msgId, const std::vector<uint8_t> &payload)
{
    m_peer->send(appId, msgId, payload);
    m_peer->send(APP_ID_INCLINOMETER, MSG_ID_IS_STATUS, fenceRecord());
    // The retry loop runs the event loop, without which queued records would not arrive. A timeout
    // returns from this helper only; the callers' record counts then fail because the fence is
    // missing.
    QTRY_VERIFY(m_recorder->has("inclinometerStatusUpdate", bytesOf(fenceRecord())));
}

void TestQuorixLink::receivedMessages_data()
{
    QTest::addColumn<uint>("appId");
    QTest::addColumn<uint>("msgId");
    QTest::addColumn<std::vector<uint8_t>>("payload");
    QTest::addColumn<QByteArray>("signal");   // empty: none
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<QString>("debugLine");   // empty: none expected
    QTest::addColumn<QString>("errorLine");   // on standard error; empty: nothing

    // `size` is the full record length, from which the longer and shorter payloads are derived. A
    // null `handler` means that an empty payload is expected to pass without a debug line.
    struct Pair
    {
        const char *name;
        uint appId;
        uint msgId;
        int size;
        const char *signal;
        const char *handler;   // typed handlers log a null payload
    };
    const Pair pairs[] = {
        {"measurement result", 48, 7, 80, "newMeasure", nullptr},
        {"overlay", 48, 4, 24, "newOverlay", nullptr},
        {"calibration status", 48, 16, 4, "newCalibStatus", nullptr},
        {"image-processing version", 48, 17, 12, "systemIPVersionUpdate", "handleIPVersionMsg"},
        {"system state", 32, 1, 4, "systemStateChanged", "handleSystemStateChange"},
        {"critical error", 32, 37, 4, "systemErrorCritical", "handleSystemCriticalError"},
        {"software version", 32, 7, 12, "systemSwVersionUpdate", "handleSoftwareVersionMsg"},
        {"hardware version", 32, 8, 4, "systemHwVersionUpdate", "handleHardwareVersionMsg"},
        {"device id", 32, 9, 4, "systemDeviceIdUpdate", "handleDeviceIdMsg"},
        {"update error", 32, 35, 4, "systemUpdateError", "handleUpdateErrorMsg"},
        {"update state", 32, 38, 4, "systemUpdateState", "handleUpdateStateMsg"},
        {"update result", 32, 39, 4, "systemUpdateResult", "handleUpdateResultMsg"},
        {"battery status", 34, 2, 20, "batteryStatusUpdate", "handleBatteryStatus"},
        {"inclinometer data", 36, 5, 12, "inclinometerDataUpdate", "handleInclinometerData"},
        {"inclinometer status", 36, 6, 4, "inclinometerStatusUpdate", "handleInclinometerStatus"},
    };
    // Each pair gets its own seed, 1 to 15, to tell the records apart.
    uint32_t seed = 1;
    for (const Pair &p : pairs) {
        const std::vector<uint8_t> record = quorixtest::pattern(p.size, seed++);
        const QString none;
        QTest::addRow("%s", p.name) << p.appId << p.msgId << record << QByteArray(p.signal) << p.size << none
                                    << none;
        // Extra bytes are tolerated and cut off: a measurement result sent as 83 bytes must still
        // emit its first 80.
        std::vector<uint8_t> longer = record;
        longer.insert(longer.end(), {1, 2, 3});
        QTest::addRow("%s, longer payload", p.name)
            << p.appId << p.msgId << longer << QByteArray(p.signal) << p.size << none << none;
        // One byte too few drops the message. For the measurement result the expected line is
        // "Dropped short message AppID 48 MsgID 7: 79 bytes".
        const std::vector<uint8_t> shorter(record.begin(), record.end() - 1);
        QTest::addRow("%s, short payload", p.name)
            << p.appId << p.msgId << shorter << QByteArray() << 0 << none
            << QString("Dropped short message AppID %1 MsgID %2: %3 bytes\n").arg(p.appId).arg(p.msgId).arg(p.size - 1);
        // An empty payload is not reported as short: standard error stays empty, and where a
        // handler is named the debug stream must show its null pointer line.
        QTest::addRow("%s, no payload", p.name)
            << p.appId << p.msgId << std::vector<uint8_t>() << QByteArray() << 0
            << (p.handler ? QString("Unexpected null pointer in %1()").arg(p.handler) : none) << none;
    }
    const QString none;
    // One message id serves both ends of a batch, told apart by the payload byte: 0 begins, 1
    // ends, and another value such as 7 emits nothing and is logged. The signals have no
    // arguments, hence the record size 0.
    QTest::newRow("batch begin") << 48u << 5u << std::vector<uint8_t>{0} << QByteArray("beginOverlayBatch") << 0
                                 << none << none;
    QTest::newRow("batch end") << 48u << 5u << std::vector<uint8_t>{1} << QByteArray("endOverlayBatch") << 0
                               << none << none;
    QTest::newRow("batch marker, other id") << 48u << 5u << std::vector<uint8_t>{7} << QByteArray() << 0
                                            << QString("Unexpected id in Msg_IP_ProcessFrame_t: 7") << none;
    QTest::newRow("batch marker, no payload") << 48u << 5u << std::vector<uint8_t>() << QByteArray() << 0 << none
                                              << none;
    // The message itself is the event, so it must emit the same signal with or without a payload.
    QTest::newRow("sensor stopped") << 33u << 5u << std::vector<uint8_t>() << QByteArray("sensorGrabberStopped")
                                    << 0 << none << none;
    QTest::newRow("sensor stopped, with payload") << 33u << 5u << std::vector<uint8_t>{9, 9}
                                                  << QByteArray("sensorGrabberStopped") << 0 << none << none;
}

void TestQuorixLink::receivedMessages()
{
    QFETCH(uint, appId);
    QFETCH(uint, msgId);
    QFETCH(std::vector<uint8_t>, payload);
    QFETCH(QByteArray, signal);
    QFETCH(int, recordSize);
    QFETCH(QString, debugLine);
    QFETCH(QString, errorLine);

    sendAndFence(appId, msgId, payload);

    const std::vector<Received> received = m_recorder->received();
    // The fence alone when no signal is due, otherwise the signal followed by the fence. A
    // duplicate emission would make three and fail.
    QCOMPARE(received.size(), signal.isEmpty() ? size_t(1) : size_t(2));
    if (!signal.isEmpty()) {
        QCOMPARE(received[0].signal, signal);
        QVERIFY(received[0].onGuiThread);
        // left() trims a longer payload to the record, 83 bytes to 80, and leaves an exact one
        // unchanged.
        QCOMPARE(received[0].bytes, bytesOf(payload).left(recordSize));
    }
    QVERIFY(received.back().onGuiThread);
    if (!debugLine.isEmpty())
        QVERIFY2(m_debug->hasLine(debugLine), qPrintable(m_debug->lines().join('\n')));
    // Rows that expect no debug line must not log an "Unexpected" one either.
    QVERIFY(!m_debug->lines().join('\n').contains("Unexpected") || !debugLine.isEmpty());
    // Compares the whole text, so an additional line fails as surely as a missing one.
    QCOMPARE(QString::fromStdString(m_stderr->text()), errorLine);
}

// Processed frames are the default stream: each reaches newImage as a
// 640 x 480 RGB888 picture of the pixels after the frame's 16-byte header.
void TestQuorixLink::cameraFrames()
{
    for (uint32_t n = 1; n <= 3; ++n) {
        // Seeds 101 to 103 distinguish the frames, so that a wait is not satisfied by an earlier
        // picture.
        const std::vector<uint8_t> frame = quorixtest::pattern(CAMERA_FRAME_SIZE, 100 + n);
        // A frame of 921616 bytes less its 16-byte header leaves 921600, which is 640 x 480 x 3.
        const QByteArray pixels = bytesOf(frame).mid(CAMERA_FRAME_HEADER_SIZE);
        m_peer->send(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME, frame);
        // Waits for each picture before sending the next frame, so frames do not pile up in the
        // broker or the link.
        QTRY_VERIFY(m_recorder->has("newImage", pixels));
    }
    // A frame cut short never becomes a picture.
    sendAndFence(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME, std::vector<uint8_t>(CAMERA_FRAME_SIZE - 1));
    // Three pictures and the fence; a picture made from the short frame would be a fifth record.
    QCOMPARE(m_recorder->received().size(), size_t(4));
    QCOMPARE(m_stderr->text(), std::string("Dropped short message AppID 48 MsgID 18: 921615 bytes\n"));
    // Raw frames are not subscribed by default.
    QCOMPARE(m_recorder->received().back().signal, QByteArray("inclinometerStatusUpdate"));
}

// With `own` set, the send call takes no app id and the column only says what the header must
// carry, here 49. Otherwise the column is also passed to the call.
void TestQuorixLink::sending_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<uint>("appId");
    QTest::addColumn<uint>("msgId");
    QTest::addColumn<std::vector<uint8_t>>("payload");
    QTest::newRow("own, image provider") << true << 49u << 5u << std::vector<uint8_t>{2, 0, 0, 0};
    QTest::newRow("own, measure command") << true << 49u << 2u << quorixtest::pattern(32, 7);
    QTest::newRow("own, no payload") << true << 49u << 3u << std::vector<uint8_t>();
    QTest::newRow("fake id, update request") << false << 32u << 34u << quorixtest::pattern(520, 8);
    QTest::newRow("fake id, set time") << false << 32u << 5u << std::vector<uint8_t>{12, 34, 56};
    QTest::newRow("fake id, no payload") << false << 36u << 2u << std::vector<uint8_t>();
}

void TestQuorixLink::sending()
{
    QFETCH(bool, own);
    QFETCH(uint, appId);
    QFETCH(uint, msgId);
    QFETCH(std::vector<uint8_t>, payload);
    // The peer must be subscribed before the send, or the message would have no receiver to check
    // it.
    m_peer->subscribe({{appId, msgId}});
    QVERIFY(m_peer->sync());

    // A writable copy, since the send calls take a plain void pointer. The empty payload goes out
    // as a null pointer with size 0.
    std::vector<uint8_t> buffer = payload;
    void *data = buffer.empty() ? nullptr : buffer.data();
    if (own)
        QuorixController::sendMessage(msgId, uint(buffer.size()), data);
    else
        QuorixController::sendMessageWithFakeAppId(appId, msgId, uint(buffer.size()), data);

    const std::optional<Frame> frame = m_peer->receive();
    // Undone before the checks, because a failing QVERIFY returns at once and would leave the
    // subscription in place for later rows.
    m_peer->subscribe({{appId, msgId}}, false);
    QVERIFY(frame);
    // The header is seven 32-bit words, 28 bytes, with the payload length in the fifth. For the
    // update request they are the sync word, 32, 34, 0, 520, 0, 0.
    const uint32_t expected[7] = {QUORIX_SYNC_WORD, appId, msgId, 0, uint32_t(payload.size()), 0, 0};
    QCOMPARE(std::memcmp(&frame->header, expected, sizeof expected), 0);
    QCOMPARE(bytesOf(frame->payload), bytesOf(payload));
    QVERIFY(m_stderr->text().empty());
}

// Queued signals copy only arguments registered under the name the signal
// declares; a missing one would drop its messages silently.
void TestQuorixLink::signalArgumentsRegistered()
{
    const QMetaObject &meta = QuorixController::staticMetaObject;
    int records = 0;
    // Starting at methodOffset() skips the signals inherited from QObject.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // newImage is a direct connection: its pointer is never queued.
        if (method.methodType() != QMetaMethod::Signal || method.name() == "newImage")
            continue;
        for (const QByteArray &type : method.parameterTypes()) {
            // Looks the type up by the name written in the signal's declaration, so a type
            // registered only under another spelling fails here.
            QVERIFY2(QMetaType::type(type) != QMetaType::UnknownType, type.constData());
            ++records;
        }
    }
    // Guards against a loop that checked nothing. The 15 arguments match the 15 record pairs in
    // receivedMessages_data(), as the batch and sensor signals carry none; a new signal with an
    // argument changes this number.
    QCOMPARE(records, 15);
}

// The broker goes away: the link writes its line once and stops listening
// rather than spinning on the closed socket; sends fail with their line.
void TestQuorixLink::brokerGone()
{
    m_broker.reset();
    QTRY_VERIFY(m_stderr->count("Quorix_HandleIncomingData() returned 0 (<=0)\n") > 0);
    // Gives a spinning link time to repeat its line. The count then uses a shorter fragment
    // without the value, so a repeat with a different return value is caught too.
    QTest::qWait(300);
    QCOMPARE(m_stderr->count("Quorix_HandleIncomingData() returned"), 1);

    uint8_t brightness = 50;
    // One payload byte after the 28-byte header makes the 29 in the expected line, and -1 is the
    // result of the failed write.
    QuorixController::sendMessageWithFakeAppId(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_BRIGHTNESS, 1, &brightness);
    QVERIFY(m_stderr->text().find("Error sending message for msgID 2: only sent -1 of 29") != std::string::npos);
}

void TestQuorixLink::cleanupTestCase()
{
    // The case's own capture is already gone when this runs, so a new one watches the teardown for
    // warnings.
    DebugCapture messages;
    m_recorder.reset();
    // The link goes before the peer and the broker, so that in a run without brokerGone() it does
    // not see its connection close first.
    m_link.reset();   // stops and deletes the controller on its thread
    m_peer.reset();
    // Does nothing after brokerGone(), but stops the broker when only selected cases were run.
    m_broker.reset();
    QCOMPARE(messages.warnings(), QStringList());
}

// Creates a QCoreApplication, so no display is needed; the recorder compares against that object's
// thread to fill onGuiThread.
QTEST_GUILESS_MAIN(TestQuorixLink)
#include "test_quorixlink.moc"
