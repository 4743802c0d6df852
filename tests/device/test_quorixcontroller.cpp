// The broker link over the scriptable fake library: the start sequence and
// its failures, waiting senders, short sends, the image-provider switch and
// the link's reaction to a failing or closed connection.
//
// The link starts once per process for good, so the two cases of a sender
// that comes before any start run first (QtTest keeps declaration order).

#include "test_quorixfixture.h"

#include "logcapture.h"
#include "msgcatalogue.h"
#include "quorixfake.h"
#include "quorixpeer.h"
#include "quorixreceiver.h"

#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace quorixlinktest;
using vyx::test::LogCapture;

namespace {

QStringList fakeCalls()
{
    QStringList lines;
    for (const std::string &line : quorixfake::calls())
        lines << QString::fromStdString(line);
    return lines;
}

// What a complete start asks of the library, in order.
QStringList startCalls()
{
    QStringList calls{"Quorix_ConnectToQuorix", "QXBP_RegisterCallback 49"};
    for (const char *pair : {"48 7", "48 5", "48 4", "48 16", "48 17", "32 1", "32 37", "32 7", "32 8", "32 9",
                             "32 35", "32 38", "32 39", "34 2", "33 5", "36 5", "36 6"})
        calls << QString("Quorix_SubscribeToMsgIds %1").arg(pair);
    calls << "QXBP_SubscribeToMsgIds 48 18";
    return calls;
}

} // namespace

class TestQuorixController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendWithoutStartIsDropped();
    void sendBeforeStartIsDelivered();
    void start_data();
    void start();
    void shortSend_data();
    void shortSend();
    void imageProvider_data();
    void imageProvider();
    void unsubscribedPair();
    void concurrentLinesStayWhole();
    void connectionFailures_data();
    void connectionFailures();

private:
    // Starts the link and waits until its start has ended either way.
    void startLink();

    std::unique_ptr<BrokerLink> m_link;
    std::unique_ptr<SignalRecorder> m_recorder;
    std::unique_ptr<DebugCapture> m_debug;
    std::unique_ptr<StderrCapture> m_stderr;
};

void TestQuorixController::initTestCase()
{
    registerQuorixMessageTypes();
}

void TestQuorixController::init()
{
    quorixfake::reset();
    LogCapture::clear();
    m_debug = std::make_unique<DebugCapture>();
    m_stderr = std::make_unique<StderrCapture>();
}

void TestQuorixController::cleanup()
{
    m_recorder.reset();
    m_link.reset();
    // The receiver outlives every controller: leave it as a fresh process
    // would find it, so the next case can connect again.
    QuorixReceiver::instance().disconnect();
    QuorixReceiver::instance().releaseAll();
    m_stderr.reset();
    m_debug.reset();
}

void TestQuorixController::startLink()
{
    m_link = std::make_unique<BrokerLink>(QuorixReceivers{}, [this](QuorixController *controller) {
        m_recorder = std::make_unique<SignalRecorder>(controller);
    });
    QTRY_VERIFY(m_debug->hasLine("Listening for Quorix messages")
                || m_debug->hasLine("quorix initialization failed, notifier not created, destroying thread"));
}

void TestQuorixController::sendWithoutStartIsDropped()
{
    QuorixController::setStartWaitPause(std::chrono::milliseconds(5));
    QuorixController::sendMessageWithFakeAppId(APP_ID_INCLINOMETER, MSG_ID_IS_ENABLE, 0, nullptr);

    std::vector<std::string> expected;
    for (int remaining = 9; remaining >= 0; --remaining)
        expected.push_back("SendMessage AppId: 36, MsgId: 2. Quorix still not initialized. Attempts remaining: "
                           + std::to_string(remaining));
    QCOMPARE(LogCapture::lines(), expected);
    QVERIFY(quorixfake::calls().empty());
    QVERIFY(m_stderr->text().empty());
}

void TestQuorixController::sendBeforeStartIsDelivered()
{
    // A pause far longer than the case may take: the sender must go on as
    // soon as the link has started, not when its pause is over.
    QuorixController::setStartWaitPause(std::chrono::minutes(1));
    std::thread sender([] {
        Msg_GUI_ImageProvider_t provider{GUI_IMAGE_PROVIDER_PROCESSED};
        QuorixController::sendMessage(MSG_ID_GUI_IMAGE_PROVIDER, sizeof provider, &provider);
    });
    QTRY_VERIFY(LogCapture::contains("SendMessage AppId: 49, MsgId: 5. Quorix still not initialized. Attempts remaining: 9"));
    startLink();
    QTRY_COMPARE_WITH_TIMEOUT(quorixfake::countCalls("Quorix_SendMsg 49 5 4"), 1, 15000);
    sender.join();
    QCOMPARE(quorixfake::sent().at(0).payload, (std::vector<uint8_t>{2, 0, 0, 0}));
    QCOMPARE(LogCapture::lines().size(), size_t(1));
}

void TestQuorixController::start_data()
{
    QTest::addColumn<bool>("connectFails");
    QTest::addColumn<int>("refused");   // k-th subscription, 0: none
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");

    const QStringList all = startCalls();
    const QStringList release{"Quorix_Disconnect", "QXBP_FreeBufferPool 0"};
    QTest::newRow("complete") << false << 0 << all << QString();
    QTest::newRow("connection refused") << true << 0 << QStringList(all.mid(0, 1)) << QString("Cannot connect to Quorix\n");
    for (int k : {1, 9, 17, 18})
        QTest::addRow("subscription %d refused", k) << false << k << QStringList(all.mid(0, 2 + k) + release)
                                                    << QString("Cannot subscribe for messages\n");
}

// A start subscribes the catalogue in order and listens; a failure releases
// what it took, ends the thread and still lets senders through.
void TestQuorixController::start()
{
    QFETCH(bool, connectFails);
    QFETCH(int, refused);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    quorixfake::editScript([&](quorixfake::Script &script) {
        script.connectFails = connectFails;
        script.refuseSubscription = refused;
    });

    startLink();
    QCOMPARE(fakeCalls(), calls);
    QCOMPARE(QString::fromStdString(m_stderr->text()), error);
    if (error.isEmpty()) {
        QVERIFY(m_link->thread().isRunning());
        // Shut-down: the thread's end stops the link on that thread, where
        // its notifier lives (Qt refuses to switch it from another).
        m_recorder.reset();
        m_link.reset();
        QCOMPARE(m_debug->warnings(), QStringList());
        return;
    }
    QVERIFY(m_debug->hasLine("quorix initialization failed, notifier not created, destroying thread"));
    QTRY_VERIFY(m_link->thread().isFinished());
    QuorixController::sendMessage(MSG_ID_GUI_INIT_DONE, 0, nullptr);
    QVERIFY(!LogCapture::contains("Quorix still not initialized"));
    QCOMPARE(quorixfake::countCalls("Quorix_SendMsg 49 1 0"), 1);
}

void TestQuorixController::shortSend_data()
{
    QTest::addColumn<int>("result");   // of Quorix_SendMsg; 0: the full count
    QTest::addColumn<QString>("error");
    QTest::newRow("complete") << 0 << QString();
    QTest::newRow("more than asked") << 37 << QString();
    QTest::newRow("one byte short") << 35 << QString("Error sending message for msgID 6: only sent 35 of 36\n");
    QTest::newRow("no connection") << -1 << QString("Error sending message for msgID 6: only sent -1 of 36\n");
}

void TestQuorixController::shortSend()
{
    QFETCH(int, result);
    QFETCH(QString, error);
    if (result)
        quorixfake::editScript([&](quorixfake::Script &script) { script.sendResult = result; });
    Msg_GUI_NiveauValues_t values{1.5f, -2.5f};
    QuorixController::sendMessage(MSG_ID_GUI_NIVEAU_VALUES, sizeof values, &values);
    QCOMPARE(quorixfake::countCalls("Quorix_SendMsg 49 6 8"), 1);   // never retried
    QCOMPARE(QString::fromStdString(m_stderr->text()), error);
}

void TestQuorixController::imageProvider_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("refuseUnsubscribe");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("sentValue");   // of (49, 5); 0: nothing sent
    QTest::addColumn<uint>("streamShown");   // application id whose frames reach newImage
    QTest::addColumn<QString>("error");

    const QStringList toRaw{"Quorix_Unsubscribe 48 18", "QXBP_SubscribeToMsgIds 33 2", "Quorix_SendMsg 49 5 4"};
    const QStringList toProcessed{"Quorix_Unsubscribe 33 2", "QXBP_SubscribeToMsgIds 48 18",
                                  "Quorix_SendMsg 49 5 4"};
    const QString processedUnexpected = "Received unexpected BufferCallback for AppID 48 MsgID 18\n";
    const QString rawUnexpected = "Received unexpected BufferCallback for AppID 33 MsgID 2\n";
    QTest::newRow("0: raw frames") << 0 << false << toRaw << 1 << 33u << processedUnexpected;
    QTest::newRow("1: processed frames again") << 1 << false << toProcessed << 2 << 48u << rawUnexpected;
    QTest::newRow("1: unsubscription refused")
        << 1 << true << toProcessed << 2 << 48u << "Cannot subscribe for messages\n" + rawUnexpected;
    QTest::newRow("2: nothing") << 2 << false << QStringList() << 0 << 48u << rawUnexpected;
    QTest::newRow("-1: nothing") << -1 << false << QStringList() << 0 << 48u << rawUnexpected;
}

void TestQuorixController::imageProvider()
{
    QFETCH(int, id);
    QFETCH(bool, refuseUnsubscribe);
    QFETCH(QStringList, calls);
    QFETCH(int, sentValue);
    QFETCH(uint, streamShown);
    QFETCH(QString, error);
    startLink();
    quorixfake::editScript([&](quorixfake::Script &script) { script.refuseUnsubscribe = refuseUnsubscribe; });
    const int before = int(quorixfake::calls().size());

    QVERIFY(QMetaObject::invokeMethod(m_link->controller(), "setImageProvider", Qt::BlockingQueuedConnection,
                                      Q_ARG(int, id)));
    QCOMPARE(QStringList(fakeCalls().mid(before)), calls);
    const std::vector<quorixfake::SentMessage> sent = quorixfake::sent();
    QCOMPARE(sent.size(), size_t(sentValue ? 1 : 0));
    if (sentValue) {
        uint32_t value = 0;
        std::memcpy(&value, sent[0].payload.data(), 4);
        QCOMPARE(int(value), sentValue);
    }

    // One frame on each stream: only the selected one becomes a picture.
    const std::vector<uint8_t> processed = quorixtest::pattern(CAMERA_FRAME_SIZE, 48);
    const std::vector<uint8_t> raw = quorixtest::pattern(CAMERA_FRAME_SIZE, 33);
    quorixfake::queueBuffer(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME, processed.data(), CAMERA_FRAME_SIZE);
    quorixfake::queueBuffer(APP_ID_SENSOR_GRABBER, MSG_ID_SG_RAW_FRAME, raw.data(), CAMERA_FRAME_SIZE);
    const std::vector<uint8_t> &shown = streamShown == APP_ID_SENSOR_GRABBER ? raw : processed;
    QTRY_COMPARE(m_recorder->received().size(), size_t(1));
    QCOMPARE(m_recorder->received()[0].signal, QByteArray("newImage"));
    QCOMPARE(m_recorder->received()[0].bytes, bytesOf(shown).mid(CAMERA_FRAME_HEADER_SIZE));
    QTRY_COMPARE(QString::fromStdString(m_stderr->text()), error);
}

void TestQuorixController::unsubscribedPair()
{
    startLink();
    const uint32_t word = 1;
    quorixfake::queueMessage(APP_ID_IMAGE_PROCESSING, 99, &word, sizeof word);
    QTRY_COMPARE(m_stderr->text(), std::string("Received unexpected Message AppID 48 MsgID 99\n"));
    QVERIFY(m_recorder->received().empty());
}

// The receiver's lines from several threads at once, beside whole lines of
// another writer (as Qt's message handler writes them): none is torn.
void TestQuorixController::concurrentLinesStayWhole()
{
    constexpr int THREADS = 4;
    constexpr int LINES = 400;
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (uint32_t i = 0; i < LINES; ++i) {
                sMsgHeader_t header{QUORIX_SYNC_WORD, 200 + t, i, 0, 0, 0, 0};
                QuorixReceiver::messageCallback(&header, nullptr);
                QuorixReceiver::bpMessageCallback(&header, nullptr);
            }
        });
    }
    for (int i = 0; i < LINES; ++i)
        std::fprintf(stderr, "other writer line %d\n", i);
    for (std::thread &thread : threads)
        thread.join();
    std::fflush(stderr);
    const QRegularExpression whole("^(Received unexpected Message AppID 20\\d MsgID \\d+|"
                                   "Received unexpected BufferCallback for AppID 20\\d MsgID \\d+|"
                                   "other writer line \\d+)$");
    const QStringList lines = QString::fromStdString(m_stderr->text()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), THREADS * LINES * 2 + LINES);
    for (const QString &line : lines)
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
}

void TestQuorixController::connectionFailures_data()
{
    QTest::addColumn<QList<int>>("results");   // of Quorix_HandleIncomingData
    QTest::addColumn<QString>("error");
    QTest::newRow("closed") << QList<int>{0} << QString("Quorix_HandleIncomingData() returned 0 (<=0)\n");
    QTest::newRow("protocol error, then closed")
        << QList<int>{-1, 0}
        << QString("Quorix_HandleIncomingData() returned -1 (<=0)\nQuorix_HandleIncomingData() returned 0 (<=0)\n");
}

// Once the library reports the connection closed, the link stops listening
// on the descriptor, which stays readable at its end: no busy loop.
void TestQuorixController::connectionFailures()
{
    QFETCH(QList<int>, results);
    QFETCH(QString, error);
    startLink();
    quorixfake::editScript([&](quorixfake::Script &script) {
        script.handleResults.assign(results.begin(), results.end());
    });
    const uint32_t word = 1;
    quorixfake::queueMessage(APP_ID_INCLINOMETER, MSG_ID_IS_STATUS, &word, sizeof word);
    quorixfake::hangUp();

    QTRY_COMPARE(QString::fromStdString(m_stderr->text()), error);
    QTest::qWait(200);
    QCOMPARE(quorixfake::countCalls("Quorix_HandleIncomingData"), results.size());
    QVERIFY(m_recorder->received().empty());
}

QTEST_GUILESS_MAIN(TestQuorixController)
#include "test_quorixcontroller.moc"
