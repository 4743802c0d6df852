// The system-control proxy over the real broker against the device
// simulator: every command arrives as one message with the exact payload,
// and the services' answers reach the proxy's properties.
#include "devsimfixture.h"
#include "systemcontrol.h"
#include "test_quorixfixture.h"

#include <QTest>
#include <QTextCodec>

#include <functional>
#include <memory>

namespace {

using Command = std::function<void(SystemControl &)>;

// The event-log text of the update request the simulator must receive.
QString updateRequestHex(uint32_t source, const QByteArray &fileName, const QByteArray &server, uint32_t debug)
{
    // Appended field by field: memcpy into data() at these offsets makes the
    // optimiser warn about a region of size 0.
    QByteArray record(reinterpret_cast<const char *>(&source), 4);
    record += fileName.leftJustified(256, '\0');
    record += server.leftJustified(256, '\0');
    record += QByteArray(reinterpret_cast<const char *>(&debug), 4);
    return "in 32/34 520 " + QString::fromLatin1(record.toHex());
}

} // namespace

Q_DECLARE_METATYPE(Command)

class TestSystemControlLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commands_data();
    void commands();
    void debugMarkerStartsTheVideoWriterOnce();
    void answersOfTheServices();

private:
    // Runs `command` and returns the first message the simulator received
    // from it ("" when none came within a second).
    QString receivedFrom(const Command &command);

    std::unique_ptr<devsimtest::DevSimBench> m_bench;
    std::unique_ptr<quorixlinktest::BrokerLink> m_link;
    SystemControl m_sc;
};

void TestSystemControlLink::initTestCase()
{
    // The device's locale is UTF-8, whatever the test machine's is.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    registerQuorixMessageTypes();
    m_bench = std::make_unique<devsimtest::DevSimBench>();
    QVERIFY(m_bench->ready());
    m_link = std::make_unique<quorixlinktest::BrokerLink>(QuorixReceivers{&m_sc});
}

void TestSystemControlLink::cleanupTestCase()
{
    m_link.reset();
    m_bench.reset();
}

QString TestSystemControlLink::receivedFrom(const Command &command)
{
    // A brightness no row uses follows the command: the broker keeps one
    // sender's messages in order, so once it has arrived, whatever the
    // command sent has too. Other traffic of the simulator is passed over.
    static const QString fence = QStringLiteral("in 32/2 1 4d");
    devsim::DevSim &sim = m_bench->sim();
    const quint64 from = sim.nextSequence();
    command(m_sc);
    m_sc.setDisplayBrightness(77);
    const QString fenceLine = sim.waitFor(fence, 30000, from);
    if (fenceLine.isEmpty())
        return QStringLiteral("(nothing arrived)");
    const quint64 fenceSeq = fenceLine.section(' ', 0, 0).toULongLong();
    QStringList sent;
    for (const QString &line : sim.events(from)) {
        const quint64 seq = line.section(' ', 0, 0).toULongLong();
        const QString what = line.section(' ', 2);
        if (seq < fenceSeq && what.startsWith(QLatin1String("in ")) && what != fence)
            sent << line;
    }
    return sent.join('\n');
}

void TestSystemControlLink::commands_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("received");   // event-log text from the direction on

    const auto row = [](const char *name, Command command, const QString &received) {
        QTest::newRow(name) << command << received;
    };
    row("setDisplayBrightness", [](SystemControl &sc) { sc.setDisplayBrightness(100); }, "in 32/2 1 64");
    row("setDate", [](SystemControl &sc) { sc.setDate(2026, 12, 8); }, "in 32/4 4 ea070c08");
    row("setTime", [](SystemControl &sc) { sc.setTime(23, 59, 7); }, "in 32/5 3 173b07");
    row("setDeviceID", [](SystemControl &sc) { sc.setDeviceID(-1); }, "in 32/18 4 ffffffff");
    row("setHardwareVersion", [](SystemControl &sc) { sc.setHardwareVersion(2, -1); }, "in 32/17 4 0200ffff");
    row("shutdown", [](SystemControl &sc) { sc.shutdown(); }, "in 49/3 0");
    row("reboot", [](SystemControl &sc) { sc.reboot(); }, "in 49/7 0");
    row("startSensorGrabber", [](SystemControl &sc) { sc.startSensorGrabber(); }, "in 33/3 0");
    row("stopSensorGrabber", [](SystemControl &sc) { sc.stopSensorGrabber(); }, "in 33/4 0");
    row("startVideoWriter", [](SystemControl &sc) { sc.startVideoWriter(); }, "in 64/2 4 00000000");
    row("stopVideoWriter", [](SystemControl &sc) { sc.stopVideoWriter(); }, "in 64/2 4 01000000");
    row("requestRestart", [](SystemControl &sc) { sc.requestRestart(); }, "in 32/6 0");
    row("sendInitDone", [](SystemControl &sc) { sc.sendInitDone(); }, "in 49/1 0");
    row("requestVersions", [](SystemControl &sc) { sc.requestVersions(); }, "in 32/16 0");
    row("requestUpdateResult", [](SystemControl &sc) { sc.requestUpdateResult(); }, "in 49/8 0");
    row("clearUpdateResult", [](SystemControl &sc) { sc.clearUpdateResult(); }, "in 49/9 0");

    row("USB update", [](SystemControl &sc) { sc.requestUpdateUSB(0); },
        updateRequestHex(1, "VyxV_update.tbz2", "", 0));
    row("USB debug update", [](SystemControl &sc) { sc.requestUpdateUSB(5); },
        updateRequestHex(1, "VyxV_update.tbz2", "", 1));
    row("WLAN update, the maker's server", [](SystemControl &sc) { sc.requestUpdateWLAN(0, ""); },
        updateRequestHex(2, "", SC_UPDATE_DEFAULT_SERVER, 0));
    row("WLAN update, a named server", [](SystemControl &sc) { sc.requestUpdateWLAN(-3, "sftp.example.invalid"); },
        updateRequestHex(2, "", "sftp.example.invalid", 1));
    // 300 characters do not fit the 255 bytes before the terminating zero.
    row("WLAN update, a name too long", [](SystemControl &sc) { sc.requestUpdateWLAN(0, QString(300, 'a')); },
        updateRequestHex(2, "", QByteArray(255, 'a'), 0));
    // Two-byte characters: the cut never splits one.
    row("WLAN update, a name of two-byte characters",
        [](SystemControl &sc) { sc.requestUpdateWLAN(0, QString(200, QChar(0x00e4))); },
        updateRequestHex(2, "", QString(127, QChar(0x00e4)).toUtf8(), 0));
}

void TestSystemControlLink::commands()
{
    QFETCH(Command, command);
    QFETCH(QString, received);
    const QString line = receivedFrom(command);
    QVERIFY2(line.endsWith(received), qPrintable(line));
}

// Only a USB stick with the debug marker starts the video writer, once; only
// what it started is stopped.
void TestSystemControlLink::debugMarkerStartsTheVideoWriterOnce()
{
    const auto start = [](SystemControl &sc) { sc.startVideoWriterDebug(); };
    const auto stop = [](SystemControl &sc) { sc.stopVideoWriterDebug(); };
    QCOMPARE(receivedFrom(start), QString());
    QCOMPARE(receivedFrom(stop), QString());
    m_bench->root().write("/mnt/usb/VYXV_DEBUG", "");
    QVERIFY(receivedFrom(start).endsWith("in 64/2 4 00000000"));
    QCOMPARE(receivedFrom(start), QString());
    QVERIFY(receivedFrom(stop).endsWith("in 64/2 4 01000000"));
    QCOMPARE(receivedFrom(stop), QString());
}

// The update service answers the start-up requests: versions, hardware
// revision, device id and the result of the last update.
void TestSystemControlLink::answersOfTheServices()
{
    devsim::DevSim &sim = m_bench->sim();
    QCOMPARE(sim.command("role update on"), QString("OK"));
    QVERIFY(sim.command("update versions sw=1.2.3.4 hw=2.5 id=-1").startsWith("OK"));
    QVERIFY(sim.command("update result 2").startsWith("OK"));
    // The update service hears nothing before the GUI's initialisation.
    m_sc.sendInitDone();
    m_sc.requestVersions();
    m_sc.requestUpdateResult();
    QTRY_COMPARE(m_sc.overallSwVersion(), QString("54  - 1.2.3.4"));
    QTRY_COMPARE(m_sc.hwRev(), QString("2.5"));
    QTRY_VERIFY(m_sc.initialRequestsHandled());
    QCOMPARE(m_sc.DeviceId(), QString());
    QVERIFY(!m_sc.hasDeviceId());
    QCOMPARE(m_sc.updateResult(), SystemControl::UR_Rollback);
    // A critical error of the touch screen.
    QVERIFY(sim.command("critical 32 2").startsWith("OK"));
    QTRY_COMPARE(m_sc.criticalErrorAppId(), 32u);
    QCOMPARE(m_sc.criticalErrorErrNumber(), 2u);
}

QTEST_GUILESS_MAIN(TestSystemControlLink)
#include "test_systemcontrol_link.moc"
