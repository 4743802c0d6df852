// The camera calibrations in the running program against the broker and the
// device simulator as processes: logged in at level 2 by the adjustment
// stick, the HV adjustment from the live point to the written values, the
// files and the calibration log; a refused write that leaves the files; the
// brightness through its stages to the check.

#include "calibrationcontroller.h"
#include "programrun.h"

#include <QFile>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace {

using programtest::isShown;
using programtest::simulatorLogged;
using programtest::tap;
using programtest::text;

const char *const kCalibXml = "/mnt/sdcard/.vyx5/imageprocessing/calib.xml";
const char *const kCalibLog = "/mnt/sdcard/.vyx5/log/calibrations.log";
const QString kCalibrationPage = "/qml/Views/ServiceMenu/Vyx5Calibration.qml";
const QString kCalibMenu = "/qml/Views/ServiceMenu/Vyx5CalibMenu.qml";

QString rootFile(const char *devicePath)
{
    return qEnvironmentVariable("VYX_ROOT") + devicePath;
}

QByteArray contentOf(const char *devicePath)
{
    QFile file(rootFile(devicePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using programtest::screenshot;

// Events of the simulator's log from line `from` up to line `until` (the
// end when -1) that hold `words`. One read: the simulator goes on logging.
int eventsSince(int from, const QString &words, int until = -1)
{
    QFile file(programtest::eventLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    const int end = until < 0 ? int(lines.size()) : std::min(until, int(lines.size()));
    int count = 0;
    for (int i = from; i < end; ++i)
        count += lines[i].contains(" " + words);
    return count;
}

// The line of the event log holding `words` (after sequence and time).
int lineOf(const QString &words)
{
    QFile file(programtest::eventLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(" " + words))
            return i;
    }
    return -1;
}

} // namespace

class TestCalibrationProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void adjustmentMenuByStick();
    void hvAdjustment();
    void logAfterAdjustment();
    void refusedWriteLeavesTheFiles();
    void hvCheck_data();
    void hvCheck();
    void brightnessThroughItsStages();
    void otherEntries_data();
    void otherEntries();

private:
    void openCalibration(const QString &entry);
};

void TestCalibrationProgram::openCalibration(const QString &entry)
{
    QTRY_COMPARE(programtest::page(), kCalibMenu);
    QVERIFY(tap(entry));
    QTRY_COMPARE(programtest::page(), kCalibrationPage);
    QTRY_VERIFY_WITH_TIMEOUT(simulatorLogged("in 33/3 0"), 10000);
}

// The stick logs in at level 2, whose "System-Justage" holds the
// calibrations; the log shows the HV point as not calibrated yet.
void TestCalibrationProgram::adjustmentMenuByStick()
{
    QObject *loader = programtest::contextObject("Vyx5Loader");
    loader->setProperty("serviceMenuLogInLevel", 0);
    loader->setProperty("source", "/qml/Views/Preferences/Vyx5Preferences.qml");
    QVERIFY(tap("servicePreferencesEntry"));
    QTRY_COMPARE(loader->property("serviceMenuLogInLevel").toInt(), 2);
    QVERIFY(!isShown("hvCalibrationEntry"));
    QVERIFY(tap("systemAdjustmentEntry"));
    QTRY_COMPARE(programtest::page(), kCalibMenu);
    QVERIFY(tap("calibrationLogEntry"));
    QTRY_COMPARE(text("hvCalibratedText"), QString("HV: nicht kalibriert"));
    QCOMPARE(text("inclinometerCalibratedText"), QString("Inklinometer: kalibriert"));
    screenshot("log-before");
    QVERIFY(tap("navCancel"));
}

// Start sends 1 and the live point shows; accept: 4 after 25 results, 5
// after 24 more; the written values show and reach calib.xml.
void TestCalibrationProgram::hvAdjustment()
{
    QVERIFY(programtest::ctl({"calib", "hv-x=321.5", "hv-y=238.25", "angle-y=0.5", "period=20"}));
    openCalibration("hvCalibrationEntry");
    QVERIFY(tap("calibrationStartButton"));
    QTRY_VERIFY_WITH_TIMEOUT(simulatorLogged("in 49/4 4 01000000"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(text("hvPosXValue"), QString("321.50"), 10000);
    QCOMPARE(text("hvPosYValue"), QString("238.25"));
    QCOMPARE(text("hvPercentXValue"), QString("0.04"));
    screenshot("hv-live");
    QVERIFY(tap("calibrationAcceptButton"));
    QTRY_COMPARE_WITH_TIMEOUT(text("calibrationResultText"), QString("Kalibrierung gespeichert."), 20000);
    // The exact counts are the controller test's; here results in flight
    // blur them, but 4 needs 25 and 5 another 24 sent since the start.
    const int started = lineOf("in 49/4 4 01000000"), first = lineOf("in 49/4 4 04000000"),
              second = lineOf("in 49/4 4 05000000");
    QVERIFY(started > 0 && first > started && second > first);
    QVERIFY(eventsSince(started, "out 48/7", first) >= 25);
    QVERIFY(eventsSince(started, "out 48/7", second) >= 49);
    QCOMPARE(text("writtenHVPosXValue"), QString("321.50"));
    QCOMPARE(text("writtenHVPosYValue"), QString("238.25"));
    QCOMPARE(text("writtenHVAngleYValue"), QString("0.50"));
    QVERIFY(contentOf(kCalibXml).contains("pos_x=\"321.5\" pos_y=\"238.25\""));
    screenshot("hv-written");
    // Leaving stops the measurement and the grabber.
    QVERIFY(tap("navCancel"));
    QTRY_VERIFY(simulatorLogged("in 49/2 32 0000000001000000" + QString(48, '0')));
    QTRY_VERIFY(simulatorLogged("in 33/4 0"));
}

void TestCalibrationProgram::logAfterAdjustment()
{
    QTRY_COMPARE(programtest::page(), kCalibMenu);
    QVERIFY(tap("calibrationLogEntry"));
    QTRY_COMPARE(text("hvCalibratedText"), QString("HV: kalibriert"));
    // The run folder's entries of each kind and the adjustment's: each value
    // labelled and rounded to its unit.
    const QString log = text("calibrationLogText");
    for (const char *entry : {
             "2026-03-02 09:14:07  HV-Justage\n   HV-Punkt X: 318.50 px, HV-Punkt Y: 243.25 px, "
             "HV-Winkel X: 0.12°, HV-Winkel Y: -0.08°\n",
             "2026-03-02 09:21:40  Blacklevel-Justage\n   Blacklevel-Register: 52.0\n",
             "2026-03-02 09:35:12  Helligkeits-Justage\n   Helligkeit Stufe 64: 88.20 Lux, Helligkeit Stufe 32: 59.10 Lux, "
             "Helligkeit Stufe 1: 1.46 Lux, Helligkeits-Offset: 9.5\n",
             "2026-03-02 10:02:55  Inklinometer-Kalibrierung\n   Offset Nickwinkel: 0.031°, Offset Rollwinkel: -0.012°\n",
             "2026-03-03 08:00:00  HV-Justage\n   HV-Punkt X: -, HV-Punkt Y: 240.00 px, HV-Winkel X: -, HV-Winkel Y: -\n",
             "2026-03-03 08:05:00  XY\n   Wert 1: 7\n",
             "  HV-Justage\n   HV-Punkt X: 321.50 px, HV-Punkt Y: 238.25 px, HV-Winkel X: 0.00°, HV-Winkel Y: 0.50°\n"})
        QVERIFY2(log.contains(QString::fromUtf8(entry)), qPrintable(log));
    screenshot("log-after");
    QVERIFY(tap("navCancel"));
}

void TestCalibrationProgram::refusedWriteLeavesTheFiles()
{
    const QByteArray xml = contentOf(kCalibXml), log = contentOf(kCalibLog);
    QVERIFY(programtest::ctl({"calib", "hv-x=300", "result=fail"}));
    openCalibration("hvCalibrationEntry");
    QVERIFY(tap("calibrationStartButton"));
    QVERIFY(tap("calibrationAcceptButton"));
    QTRY_COMPARE_WITH_TIMEOUT(text("calibrationResultText"), QString("Kalibrierung fehlgeschlagen."), 20000);
    QVERIFY(!isShown("writtenHVPosXValue"));
    QCOMPARE(contentOf(kCalibXml), xml);
    QCOMPARE(contentOf(kCalibLog), log);
    QVERIFY(tap("navCancel"));
}

// The check writes nothing and says so: its verdict and the point it found.
// Before its start no value of the earlier adjustment shows.
void TestCalibrationProgram::hvCheck_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("passed") << "ok" << "Prüfung bestanden";
    QTest::newRow("failed") << "fail" << "Prüfung nicht bestanden";
}

void TestCalibrationProgram::hvCheck()
{
    QFETCH(QString, result);
    QFETCH(QString, verdict);
    const QByteArray xml = contentOf(kCalibXml), log = contentOf(kCalibLog);
    QVERIFY(programtest::ctl({"calib", "hv-x=330", "hv-y=236", "result=" + result}));
    openCalibration("hvCheckEntry");
    for (const char *value : {"hvPosXValue", "hvPosYValue", "hvPercentXValue", "hvPercentYValue"})
        QCOMPARE(text(value), QString("-"));
    QCOMPARE(text("calibrationAcceptButton"), QString("Prüfung abschließen"));
    QVERIFY(tap("calibrationStartButton"));
    QTRY_COMPARE_WITH_TIMEOUT(text("hvPosXValue"), QString("330.00"), 10000);
    QVERIFY(tap("calibrationAcceptButton"));
    QTRY_COMPARE_WITH_TIMEOUT(text("calibrationResultText"), verdict, 20000);
    QCOMPARE(text("foundHVPosXValue"), QString("330.00"));
    QCOMPARE(text("foundHVPosYValue"), QString("236.00"));
    QCOMPARE(text("foundHVPercentXValue"), QString("0.25"));
    QCOMPARE(text("foundHVPercentYValue"), QString("0.10"));
    QVERIFY(!isShown("writtenHVPosXValue"));
    screenshot("hv-check-" + result);
    QCOMPARE(contentOf(kCalibXml), xml);
    QCOMPARE(contentOf(kCalibLog), log);
    QVERIFY(tap("navCancel"));
}

// Three "Weiter", one per finished stage; the check is written. Stage 1's
// results last only until its end, so the brightness each result brought
// is recorded from the controller, which every result passes.
void TestCalibrationProgram::brightnessThroughItsStages()
{
    QVERIFY(programtest::ctl({"calib", "result=ok", "stage=5", "lux64=88.5", "lux32=59", "lux1=1.25"}));
    auto *calibration = qobject_cast<CalibrationController *>(programtest::contextObject("CalibrationControl"));
    QVERIFY(calibration);
    QList<float> shown;
    // Results of the earlier check may still be on their way, sent before the
    // values above were set: the record starts at this calibration's first
    // brightness. It ends with the function, whichever check ends it.
    QObject recording;
    connect(calibration, &CalibrationController::illuminationValueChanged, &recording, [&] {
        const float value = calibration->illuminationValue();
        if (shown.isEmpty() ? value == 88.5f : shown.back() != value)
            shown << value;
    });
    openCalibration("illuminationCalibrationEntry");
    QCOMPARE(text("stageValue"), QString("64"));
    QVERIFY(!isShown("calibrationAcceptButton"));
    QVERIFY(tap("calibrationStartButton"));
    QTRY_VERIFY_WITH_TIMEOUT(simulatorLogged("in 49/4 4 03000000"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(text("illuminationValue"), QString("88.50 Lux"), 10000);
    for (const char *stage : {"32", "1", "Prüfung"}) {
        QTRY_VERIFY_WITH_TIMEOUT(isShown("calibrationNextButton"), 10000);
        QCOMPARE(text("stageValue"), QString::fromUtf8(stage));
        QVERIFY(!isShown("calibrationAcceptButton"));
        QVERIFY(tap("calibrationNextButton"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<float>{88.5f, 59.0f, 1.25f, 88.5f}), 10000);
    QCOMPARE(eventsSince(0, "in 49/4 4 06000000"), 2);
    screenshot("brightness-check");
    QVERIFY(tap("calibrationAcceptButton"));
    QTRY_COMPARE_WITH_TIMEOUT(text("calibrationResultText"), QString("Kalibrierung gespeichert."), 20000);
    QVERIFY(contentOf(kCalibXml).contains("lux_64=\"88.5\" lux_32=\"59\" lux_1=\"1.25\""));
    QVERIFY(contentOf(kCalibLog).contains(",IL,88.5,59,1.25,10\n"));
}

// The level-1 service menu's adjustment and the start view's check open the
// page with their type, which starts with its command; home aborts it.
void TestCalibrationProgram::otherEntries_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("start");
    QTest::newRow("service menu, level 1") << 1 << "/qml/Views/Preferences/ServicePreferences.qml"
                                           << "blackLevelCalibrationEntry" << "Blacklevel-Justage" << "00000000";
    QTest::newRow("start view") << 2 << "/qml/Views/Vyx5StartView.qml" << "calibrationButton" << "HV-Prüfung"
                                << "02000000";
}

void TestCalibrationProgram::otherEntries()
{
    QFETCH(int, level);
    QFETCH(QString, from);
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, start);
    programtest::contextObject("Settings")->setProperty("settingsCheckedAtStartup", true);
    QObject *loader = programtest::contextObject("Vyx5Loader");
    loader->setProperty("serviceMenuLogInLevel", level);
    loader->setProperty("source", from);
    QVERIFY(tap(entry));
    QTRY_COMPARE(programtest::page(), kCalibrationPage);
    QCOMPARE(programtest::findObject("locationBar")->property("label").toString(), title);
    QVERIFY(tap("calibrationStartButton"));
    QTRY_VERIFY_WITH_TIMEOUT(simulatorLogged("in 49/4 4 " + start), 10000);
    const int stops = eventsSince(0, "in 49/2 32");
    QVERIFY(tap("homeButton"));
    QTRY_COMPARE(programtest::page(), QString("/qml/Views/Vyx5StartView.qml"));
    QTRY_COMPARE_WITH_TIMEOUT(eventsSince(0, "in 49/2 32"), stops + 1, 10000);
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    run.devsim = QStringList{"--state", "4"};
    run.toleratedWarnings = QRegularExpression("No Image available!");
    // The desktop run's calibration files with the HV point not calibrated,
    // and the adjustment stick.
    run.prepare = [](programtest::ProgramRoot &program) {
        QFile xml(QStringLiteral(RUNDATA_DIR "/mnt/sdcard/.vyx5/imageprocessing/calib.xml"));
        QFile log(QStringLiteral(RUNDATA_DIR "/mnt/sdcard/.vyx5/log/calibrations.log"));
        if (!xml.open(QIODevice::ReadOnly) || !log.open(QIODevice::ReadOnly))
            return false;
        const QByteArray calibrated = "pos_x=\"318.5\" pos_y=\"243.25\" angle_x=\"0.12\" angle_y=\"-0.08\"";
        QByteArray content = xml.readAll();
        if (!content.contains(calibrated))
            return false;
        content.replace(calibrated, "pos_x=\"320\" pos_y=\"240\" angle_x=\"0\" angle_y=\"0\"");
        const auto &root = program.root();
        root.write(kCalibXml, content.toStdString());
        // After the run folder's entries, a damaged one and one of a kind
        // this version does not know.
        root.write(kCalibLog, (log.readAll() + "2026-03-03 08:00:00,HV,abc,240\n2026-03-03 08:05:00,XY,7\n").toStdString());
        root.write("/mnt/sdcard/.vyx5/inclinometerservice/production.offsets", "0 0\n");
        root.write("/mnt/usb/VYXV_LOGIN_JUSTAGE_MENU", "");
        return true;
    };
    return programtest::runProgram<TestCalibrationProgram>(argc, argv, run);
}

#include "test_calibration_program.moc"
