// The system-control proxy without a broker: what its message slots make of
// each record, and the inclinometer log's evaluation. What its commands send
// is checked against the device simulator in test_systemcontrol_link.
#include "logcapture.h"
#include "systemcontrol.h"
#include "temproot.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The device's absolute path. TempRoot::write takes it and returns the path the file really has
// during the test.
const char kInclinometerLog[] = "/mnt/sdcard/.vyx5/log/inclinometer.log";

// `count` lines "t,<parts>", each with the same parts.
std::string repeatLines(int count, const std::string &parts)
{
    // Each line ends in a newline, so results can be joined with + into a longer log, as the
    // window rows do.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "t," + parts + "\n";
    return text;
}
} // namespace

// QtTest calls init and cleanup around each data row, so rows share neither files nor captured log
// text. The tests build their own SystemControl, after init has set up the root.
class TestSystemControl : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<vyx::test::TempRoot>();
        // Without this, a line logged by an earlier row could satisfy contains(), or break the
        // check in updateStates that a line is absent.
        vyx::test::LogCapture::clear();
    }
    void cleanup() { m_root.reset(); }

    void startValues();
    void everyWriteEmits();
    void systemStates_data();
    void systemStates();
    void criticalErrors_data();
    void criticalErrors();
    void versions();
    void deviceIdAndInitialRequests_data();
    void deviceIdAndInitialRequests();
    void updateStates_data();
    void updateStates();
    void updateErrors_data();
    void updateErrors();
    void updateResults_data();
    void updateResults();
    void inclinometerStatus_data();
    void inclinometerStatus();
    void resetsRemoveTheirFiles();
    void logNeverReadsAFormat();

private:
    std::unique_ptr<vyx::test::TempRoot> m_root;
};

void TestSystemControl::startValues()
{
    SystemControl sc;
    QCOMPARE(sc.overallSwVersion(), QString("54  - 0.0.0.0"));
    QCOMPARE(sc.mainSwVersion(), QString("54"));
    QCOMPARE(sc.IPVersion(), QString("0.0.0.0"));
    QCOMPARE(sc.hwRev(), QString("0"));
    QCOMPARE(sc.DeviceId(), QString("0"));
    // The start text "0" counts as an id; an empty text is what means that there is none.
    QVERIFY(sc.hasDeviceId());
    QVERIFY(!sc.hasUpdateResult());
    QVERIFY(!sc.initialRequestsHandled());
    QCOMPARE(sc.updateError(), SystemControl::UE_None);
    QCOMPARE(sc.updateState(), SystemControl::US_Undefined);
    QCOMPARE(sc.updateResult(), SystemControl::UR_Undefined);
    QCOMPARE(sc.criticalErrorAppId(), 0u);
    QCOMPARE(sc.criticalErrorErrNumber(), 0u);
}

// The views rely on a signal for every write, also of the same value.
void TestSystemControl::everyWriteEmits()
{
    SystemControl sc;
    QSignalSpy version(&sc, &SystemControl::overallSwVersionChanged);
    QSignalSpy state(&sc, &SystemControl::updateStateChanged);
    QSignalSpy id(&sc, &SystemControl::DeviceIdChanged);
    // setProperty goes by name and returns false for an undeclared property or a value it cannot
    // convert, so this also pins the property names. The three values written are those a new
    // proxy already holds.
    QVERIFY(sc.setProperty("overallSwVersion", "0.0.0.0"));
    QVERIFY(sc.setProperty("updateState", int(SystemControl::US_Undefined)));
    QVERIFY(sc.setProperty("DeviceId", "0"));
    QCOMPARE(version.count(), 1);
    QCOMPARE(state.count(), 1);
    QCOMPARE(id.count(), 1);
}

// States 5 and 7 share the shutdown page and announce a shut-down; 6 has a page of its own and
// announces none.
void TestSystemControl::systemStates_data()
{
    QTest::addColumn<uint>("state");
    QTest::addColumn<QString>("page");   // empty: no page asked for
    QTest::addColumn<bool>("shutDown");
    QTest::newRow("starting") << 1u << QString() << false;
    QTest::newRow("idle") << 3u << QString() << false;
    QTest::newRow("user active") << 4u << QString() << false;
    QTest::newRow("shut-down") << 5u << QString("/qml/Views/SystemStateInfo/Vyx5Shutdown.qml") << true;
    QTest::newRow("update") << 6u << QString("/qml/Views/SystemStateInfo/Vyx5UpdateInfo.qml") << false;
    QTest::newRow("reboot") << 7u << QString("/qml/Views/SystemStateInfo/Vyx5Shutdown.qml") << true;
    QTest::newRow("unknown") << 99u << QString() << false;
}

void TestSystemControl::systemStates()
{
    QFETCH(uint, state);
    QFETCH(QString, page);
    QFETCH(bool, shutDown);
    SystemControl sc;
    QSignalSpy update(&sc, &SystemControl::showUpdateScreen);
    QSignalSpy shutdownPage(&sc, &SystemControl::showShutdownScreen);
    QSignalSpy imminent(&sc, &SystemControl::shutDownImminent);
    QSignalSpy error(&sc, &SystemControl::showSystemErrorScreen);
    sc.handleNewSystemState(SC_SystemState_t(state));
    // Holds the arguments of the page signal, if one came. Taking the first emission out of its
    // spy lets the sum below find leftovers: a signal sent twice leaves a count of 1.
    QList<QVariant> shown;
    if (!update.isEmpty())
        shown = update.takeFirst();
    if (!shutdownPage.isEmpty())
        shown = shutdownPage.takeFirst();
    QCOMPARE(update.count() + shutdownPage.count() + error.count(), 0);
    if (page.isEmpty()) {
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(shown, (QList<QVariant>{page, false}));
    }
    QCOMPARE(imminent.count(), shutDown ? 1 : 0);
}

// Application id 0 suppresses the error page even when the error number is not 0, as in the first
// row with 0 and 5.
void TestSystemControl::criticalErrors_data()
{
    QTest::addColumn<uint>("appId");
    QTest::addColumn<uint>("errorNo");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no application") << 0u << 5u << false;
    QTest::newRow("system control 1") << 32u << 1u << true;
    QTest::newRow("system control 2") << 32u << 2u << true;
    QTest::newRow("image processing 5") << 48u << 5u << true;
}

void TestSystemControl::criticalErrors()
{
    QFETCH(uint, appId);
    QFETCH(uint, errorNo);
    QFETCH(bool, shown);
    SystemControl sc;
    QSignalSpy error(&sc, &SystemControl::showSystemErrorScreen);
    // The casts are needed: list initialisation rejects narrowing from uint to a 16-bit field.
    sc.handleSystemCriticalError(SC_CriticalError_t{uint16_t(appId), uint16_t(errorNo)});
    QCOMPARE(error.count(), shown ? 1 : 0);
    // An error that is not shown is not stored either: both numbers keep their start value 0.
    QCOMPARE(sc.criticalErrorAppId(), shown ? appId : 0u);
    QCOMPARE(sc.criticalErrorErrNumber(), shown ? errorNo : 0u);
    if (shown)
        QCOMPARE(error.first(), (QList<QVariant>{"/qml/Views/SystemStateInfo/Vyx5SystemError.qml", false}));
}

void TestSystemControl::versions()
{
    SystemControl sc;
    // 65535 is the highest unsigned 16-bit value, and 4000000000 is beyond a signed 32-bit int,
    // which would print it as -294967296. The inner array does not appear in the text.
    sc.handleSoftwareVersion(SC_SwVersion_t{1, 2, 65535, {0, 0}, 4000000000u});
    QCOMPARE(sc.overallSwVersion(), QString("54  - 1.2.65535.4000000000"));
    // Unlike the software version, this text gets no main version in front.
    sc.handleIPVersion(SC_SwVersion_t{3, 0, 7, {0, 0}, 12});
    QCOMPARE(sc.IPVersion(), QString("3.0.7.12"));
    // The hardware numbers are signed, and -1 is printed as it is, not turned into an empty text
    // as with the device id.
    sc.handleHardwareVersion(SC_HwVersion_t{-1, -1});
    QCOMPARE(sc.hwRev(), QString("-1.-1"));
    sc.handleHardwareVersion(SC_HwVersion_t{2, 5});
    QCOMPARE(sc.hwRev(), QString("2.5"));
}

// -1 becomes an empty text and so means "no id", while 0 stays an ordinary id.
void TestSystemControl::deviceIdAndInitialRequests_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("an id") << 1234 << QString("1234");
    QTest::newRow("zero") << 0 << QString("0");
    QTest::newRow("none") << -1 << QString();
}

void TestSystemControl::deviceIdAndInitialRequests()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    SystemControl sc;
    sc.handleDeviceId(SC_DeviceID_t{id});
    QCOMPARE(sc.DeviceId(), text);
    QCOMPARE(sc.hasDeviceId(), !text.isEmpty());
    // In the row "zero" the text equals the start value, so there the log line is what shows that
    // the record was handled.
    QVERIFY(vyx::test::LogCapture::contains("handleDeviceId: id " + std::to_string(id)));
    // Both answers are needed, whatever they say.
    QVERIFY(!sc.initialRequestsHandled());
    // SC_UPDATE_RESULT_NONE brings no result to show, yet it counts as the second answer.
    sc.handleUpdateResult(SC_UPDATE_RESULT_NONE);
    QVERIFY(sc.initialRequestsHandled());
}

// Codes 1 to 6 have a state each; 0 and the next higher code, 7, both end as US_Undefined.
void TestSystemControl::updateStates_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("state");
    QTest::newRow("0") << 0u << int(SystemControl::US_Undefined);
    QTest::newRow("1") << 1u << int(SystemControl::US_UnpackWlan);
    QTest::newRow("2") << 2u << int(SystemControl::US_UnpackUsb);
    QTest::newRow("3") << 3u << int(SystemControl::US_Active);
    QTest::newRow("4") << 4u << int(SystemControl::US_SdCard);
    QTest::newRow("5") << 5u << int(SystemControl::US_Rollback);
    QTest::newRow("6") << 6u << int(SystemControl::US_Reboot);
    QTest::newRow("7") << 7u << int(SystemControl::US_Undefined);
}

void TestSystemControl::updateStates()
{
    QFETCH(uint, code);
    QFETCH(int, state);
    SystemControl sc;
    // Starts away from US_Undefined, the state of a new proxy. Otherwise the rows for 0 and 7
    // would pass even if the slot wrote nothing.
    sc.setUpdateState(SystemControl::US_Active);
    sc.handleUpdateState(SC_UpdateState_t(code));
    QCOMPARE(int(sc.updateState()), state);
    QVERIFY(vyx::test::LogCapture::contains("handleUpdateState " + std::to_string(code) + "!"));
    // The message must come for an undefined state and stay away for the others.
    QCOMPARE(vyx::test::LogCapture::contains("Undefined Updatestate!"), state == SystemControl::US_Undefined);
}

// Codes 1, 6 and 99 share UE_Undefined. Of the codes here, 0 alone gives UE_None, so an unknown
// code is still reported as an error.
void TestSystemControl::updateErrors_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("error");
    QTest::newRow("0") << 0u << int(SystemControl::UE_None);
    QTest::newRow("1") << 1u << int(SystemControl::UE_Undefined);
    QTest::newRow("2") << 2u << int(SystemControl::UE_SoftwareUpToDate);
    QTest::newRow("3") << 3u << int(SystemControl::UE_USBStickOrFileMissing);
    QTest::newRow("4") << 4u << int(SystemControl::UE_ConnectionError);
    QTest::newRow("5") << 5u << int(SystemControl::UE_UbootUnrestored);
    QTest::newRow("6") << 6u << int(SystemControl::UE_Undefined);
    QTest::newRow("99") << 99u << int(SystemControl::UE_Undefined);
}

void TestSystemControl::updateErrors()
{
    QFETCH(uint, code);
    QFETCH(int, error);
    SystemControl sc;
    QSignalSpy changed(&sc, &SystemControl::updateErrorChanged);
    sc.handleUpdateError(SC_UpdateError_t(code));
    QCOMPARE(int(sc.updateError()), error);
    // The row for 0 writes UE_None over UE_None, and the signal must still come once.
    QCOMPARE(changed.count(), 1);
}

void TestSystemControl::updateResults_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("result");
    QTest::newRow("0") << 0u << int(SystemControl::UR_Undefined);
    QTest::newRow("1") << 1u << int(SystemControl::UR_Success);
    QTest::newRow("2") << 2u << int(SystemControl::UR_Rollback);
    QTest::newRow("3") << 3u << int(SystemControl::UR_Undefined);
}

void TestSystemControl::updateResults()
{
    QFETCH(uint, code);
    QFETCH(int, result);
    SystemControl sc;
    sc.handleUpdateResult(SC_UpdateResult_t(code));
    QCOMPARE(int(sc.updateResult()), result);
    // Code 3 is treated like 0: there is no result to show, though the slot still logs the number
    // it received.
    QCOMPARE(sc.hasUpdateResult(), result != SystemControl::UR_Undefined);
    QVERIFY(vyx::test::LogCapture::contains("handleUpdateResult " + std::to_string(code) + "!"));
}

void TestSystemControl::inclinometerStatus_data()
{
    QTest::addColumn<QByteArray>("log");   // null: no file
    // The status is a verdict and five counts: non-empty lines in the file, then, within the
    // window, lines with some s, with s past the Ls10 bound (11 passes it), with some z, and with
    // z past the Lz60 bound (61 passes it).
    QTest::addColumn<QString>("status");

    // A null array means that no file is written, while QByteArray("") is empty but not null and
    // gives an empty file. Both must read as zero lines.
    QTest::newRow("no file") << QByteArray() << QString("OK (0, 0, 0, 0, 0)");
    QTest::newRow("empty file") << QByteArray("") << QString("OK (0, 0, 0, 0, 0)");
    // 0x20 flags a part: s counts flagged parts, z the unflagged ones before
    // the first flagged part, all of them when none is flagged.
    QTest::newRow("one line of each kind")
        << QByteArray("t,21,1,2\nt,1,2,3\nt,20\n") << QString("OK (3, 2, 0, 1, 0)");
    // Parts are hexadecimal: "20" is the flag itself, and "21" in the row above carries it too.
    // Here the first part is flagged, so z stays 0 despite the two plain parts after it.
    QTest::newRow("unflagged parts after a flagged one are not z")
        << QByteArray("t,20,1,1\n") << QString("OK (1, 1, 0, 0, 0)");
    // Unparsable parts are passed over; a line without a comma is skipped
    // but still counted.
    QTest::newRow("unparsable parts")
        << QByteArray("t,xyz,, 1 ,-\nnocomma\n") << QString("OK (2, 0, 0, 1, 0)");
    QTest::newRow("empty lines are not numbered")
        << QByteArray("\n\nt,1\n\n") << QString("OK (1, 0, 0, 1, 0)");
    QTest::newRow("Lz 5") << QByteArray::fromStdString(repeatLines(5, "1")) << QString("OK (5, 0, 0, 5, 0)");
    // Five lines with z are still OK; the sixth turns the verdict.
    QTest::newRow("Lz 6") << QByteArray::fromStdString(repeatLines(6, "1")) << QString("Prüfen (6, 0, 0, 6, 0)");
    const std::string eleven = "20,20,20,20,20,20,20,20,20,20,20";
    QTest::newRow("Ls10 5") << QByteArray::fromStdString(repeatLines(5, eleven)) << QString("OK (5, 5, 5, 0, 0)");
    QTest::newRow("Ls10 6") << QByteArray::fromStdString(repeatLines(6, eleven)) << QString("Prüfen (6, 6, 6, 0, 0)");
    std::string sixtyOne = "0";
    for (int i = 1; i < 61; ++i)
        sixtyOne += ",0";
    // One line with 61 unflagged parts is enough for "Prüfen", although a z count of 1 alone would
    // be OK.
    QTest::newRow("Lz60 1") << QByteArray::fromStdString(repeatLines(1, sixtyOne)) << QString("Prüfen (1, 0, 0, 1, 1)");

    // 150 lines: only lines 50 to 150 count. Lines 1 to 49 carry flags that
    // would show; from line 50 on, one flagged line.
    const std::string window = repeatLines(49, eleven) + repeatLines(100, "1") + repeatLines(1, "20");
    QTest::newRow("150 lines: the window from line 50")
        << QByteArray::fromStdString(window) << QString("Prüfen (150, 1, 0, 100, 0)");
    // The window counts every line but numbers only the non-empty ones: 150
    // lines of which 40 are empty start it at non-empty line 50 of 110.
    const std::string withEmpty = std::string(40, '\n') + repeatLines(49, eleven) + repeatLines(61, "1");
    QTest::newRow("empty lines move the window")
        << QByteArray::fromStdString(withEmpty) << QString("Prüfen (110, 0, 0, 61, 0)");
}

void TestSystemControl::inclinometerStatus()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, status);
    // Tests isNull and not isEmpty, as an empty array is to be written as an empty file.
    if (!log.isNull())
        m_root->write(kInclinometerLog, log.toStdString());
    SystemControl sc;
    QCOMPARE(sc.inclinometerStatus(), status);
}

void TestSystemControl::resetsRemoveTheirFiles()
{
    // write returns where the file lies, so its removal can be checked on disk, independently of
    // the proxy.
    const std::string log = m_root->write(kInclinometerLog, "t,1\n");
    const std::string pointercal = m_root->write("/mnt/sdcard/.vyx5/touchscreen/pointercal", "1 2 3\n");
    SystemControl sc;
    sc.resetInclinometerStatus();
    sc.deleteOldTouchScreenConfig();
    QVERIFY(!QFile::exists(QString::fromStdString(log)));
    QVERIFY(!QFile::exists(QString::fromStdString(pointercal)));
    // With the log gone, the status is that of the row "no file".
    QCOMPARE(sc.inclinometerStatus(), QString("OK (0, 0, 0, 0, 0)"));
    // Nothing there: nothing happens, nothing is created.
    sc.resetInclinometerStatus();
    QVERIFY(!QFile::exists(QString::fromStdString(log)));
}

void TestSystemControl::logNeverReadsAFormat()
{
    SystemControl sc;
    // Were the text used as a format, %s and %n would fetch arguments that nobody passed.
    sc.log("StartView: 100% %s %n");
    QVERIFY(vyx::test::LogCapture::contains("StartView: 100% %s %n"));
}

QTEST_GUILESS_MAIN(TestSystemControl)
#include "test_systemcontrol.moc"
