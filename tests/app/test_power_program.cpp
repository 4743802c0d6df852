// The battery, power and inclinometer views in the whole program, against
// the broker and the device simulator as processes: the information bar's
// battery, the device-status page, the energy and niveau preferences, the
// niveau-limits dialog during a tilt, and the low-voltage countdown.

#include "programrun.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Runs `vyx-devsim ctl WORDS`; true when the simulator answered OK.
bool ctl(const QString &line)
{
    return programtest::ctl(line.split(' '));
}

using programtest::isShown;
using programtest::itemProperty;
using programtest::open;
using programtest::page;
using programtest::simulatorLogged;
using programtest::text;

QString dialogText(const char *objectName)
{
    QObject *dialog = programtest::findObject(objectName);
    return dialog ? dialog->property("text").toString() : QString();
}

QObject *settings()
{
    return programtest::contextObject("Settings");
}

} // namespace

class TestPowerProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void informationBarBattery();
    void informationBarKeepsThePlate();
    void deviceStatus();
    void energyPreferences();
    void niveauOffsetsOutsideTheLimits();
    void niveauLimitsDuringATilt();
    void lowVoltageCountDown();
    void documentedTestWaitsForTheInclinometer();
    void inclinometerCalibrationFromTheServiceMenu();
};

// The level with "%" below 100, without it at 100, nothing while unknown;
// the charging mark instead of the level while charging.
void TestPowerProgram::informationBarBattery()
{
    QTRY_COMPARE(text("batteryLevelText"), QString("80%"));
    QVERIFY(!isShown("chargingMark"));
    QVERIFY(ctl("battery level=100"));
    QTRY_COMPARE(text("batteryLevelText"), QString("100"));
    QVERIFY(ctl("battery level=255"));
    QTRY_COMPARE(text("batteryLevelText"), QString());
    QCOMPARE(itemProperty("batteryIcon", "source").toString(), QString("qrc:/gfx/icons/Akku_zwei_Balken.png"));
}

// A vehicle name too long for the bar is cut; the licence plate stays whole.
void TestPowerProgram::informationBarKeepsThePlate()
{
    QObject *session = programtest::contextObject("Session");
    session->setProperty("carMaker", "Nordwerk Fahrzeugbau");
    session->setProperty("carModel", "Roadster Cabriolet Sportausführung mit langem Radstand und Anhängerkupplung");
    session->setProperty("licensePlate", "M-VX 1234");
    QTRY_VERIFY(itemProperty("vehicleText", "truncated").toBool());
    QVERIFY(text("vehicleText").startsWith("Nordwerk Fahrzeugbau Roadster"));
    QCOMPARE(text("licensePlateText"), QString(" (M-VX 1234)"));
    QVERIFY(!itemProperty("licensePlateText", "truncated").toBool());
    session->setProperty("carModel", "Roadster");
    QTRY_VERIFY(!itemProperty("vehicleText", "truncated").toBool());
    QMetaObject::invokeMethod(session, "reset");
    QTRY_COMPARE(text("vehicleText") + text("licensePlateText"), QString());
}

void TestPowerProgram::deviceStatus()
{
    QVERIFY(ctl("battery level=255 charge=1 fault=0 alarm=1 temp=25 current=-0.3 voltage=12.4 mc=1500"));
    // Two lines with saturated samples, one of them after two unsaturated.
    QFile inclinometerLog(qEnvironmentVariable("VYX_ROOT") + "/mnt/sdcard/.vyx5/log/inclinometer.log");
    QVERIFY(inclinometerLog.open(QIODevice::WriteOnly));
    inclinometerLog.write("t,21,22,23\nt,1,2,21\n");
    inclinometerLog.close();
    open("/qml/Views/ServiceMenu/Vyx5DebugDeviceData.qml");
    QTRY_COMPARE(text("chargePinText"), QString("active"));
    const std::pair<const char *, const char *> rows[] = {
        {"batLevelText", "undefined"},
        {"faultPinText", "not active"},
        {"alarmPinText", "active"},
        {"batTemperatureText", "25.00 °C"},
        {"batCurrentText", "-0.30000001 A"},
        {"batVoltageText", "12.40 V"},
        {"batChargeText", "1500.00 mC"},
    };
    for (const auto &[name, expected] : rows)
        QCOMPARE(text(name), QString::fromUtf8(expected));
    // The log's verdict with each of its counts named.
    const std::pair<const char *, const char *> inclinometer[] = {
        {"inclinometerStatusText", "OK"},     {"inclinometerLinesText", "2"},   {"inclinometerSaturatedText", "2"},
        {"inclinometerSaturated10Text", "0"}, {"inclinometerLeadingText", "1"}, {"inclinometerLeading60Text", "0"},
    };
    for (const auto &[name, expected] : inclinometer)
        QCOMPARE(text(name), QString::fromUtf8(expected));
    programtest::screenshot("device-status");
    QVERIFY(ctl("battery level=80 charge=0 alarm=0"));
}

// 30 % goes to the display and each choice into the settings file at once,
// while the page is still open (a power cut must not lose it).
void TestPowerProgram::energyPreferences()
{
    const auto stored = [] {
        QFile file(programtest::settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    open("/qml/Views/Preferences/Vyx5EnergyPreferences.qml");
    QVERIFY(programtest::tap("brightnessChoice_2"));
    QTRY_VERIFY(simulatorLogged("in 32/2 1 1e"));
    QCOMPARE(settings()->property("displayBrightness").toInt(), 30);
    QVERIFY2(stored().contains("displayBrightness=30"), stored().constData());
    QVERIFY(programtest::tap("displayTimeoutChoice_0"));
    QCOMPARE(settings()->property("displayTimeout").toBool(), false);
    QVERIFY(stored().contains("displayTimeout=false"));
    QVERIFY(programtest::tap("inactivityShutdownChoice_0"));
    QVERIFY(stored().contains("inactivityShutdown=false"));
}

// An offset of 2.1 % is refused with the warning and nothing is stored;
// cancel restores the mode the page opened with.
void TestPowerProgram::niveauOffsetsOutsideTheLimits()
{
    open("/qml/Views/Preferences/Vyx5NiveauPreferences.qml");
    QVERIFY(programtest::tap("niveauModeChoice_2"));
    QCOMPARE(settings()->property("niveauCompensation").toInt(), 2);
    QTRY_VERIFY(isShown("pitchOffsetSpinBox"));
    programtest::findObject("pitchOffsetSpinBox")->setProperty("value", 21);
    QVERIFY(programtest::tap("navAccept"));
    QTRY_VERIFY(programtest::findObject("invalidOffsetDialog"));
    QCOMPARE(dialogText("invalidOffsetDialog"), QString("Wert ungültig. Der Wert muss innerhalb -2.0...+2.0 % liegen."));
    QCOMPARE(settings()->property("niveauPitchInPercent").toFloat(), 0.0f);
    QVERIFY(programtest::tap("dialogAcceptButton", "invalidOffsetDialog"));
    QVERIFY(programtest::tap("navCancel"));
    QTRY_COMPARE(settings()->property("niveauCompensation").toInt(), 0);
    QCOMPARE(settings()->property("niveauPitchInPercent").toFloat(), 0.0f);
}

// The dialog marks the slope beyond the limits of 2.0 % (1.146 degrees)
// while the device is tilted and clears the mark when it is level again. Each
// position holds until the next is set: on a busy machine a reading shown
// only briefly could pass unseen.
void TestPowerProgram::niveauLimitsDuringATilt()
{
    QQmlComponent component(programtest::engine(), QUrl("qrc:/qml/Elements/Dialogs/Vyx5NiveauLimitsDialog.qml"));
    std::unique_ptr<QObject> dialog(component.create(programtest::engine()->rootContext()));
    QVERIFY2(dialog, qPrintable(component.errorString()));
    dialog->setProperty("parent", QVariant::fromValue<QObject *>(programtest::mainWindow()->contentItem()));
    QMetaObject::invokeMethod(dialog.get(), "open");
    QObject *incl = programtest::contextObject("InclinometerService");
    QMetaObject::invokeMethod(incl, "enableInclinometerMessages");
    QVERIFY(ctl("incl period=50"));
    const auto outOfLimits = [](const char *name) { return itemProperty(name, "outOfLimits").toBool(); };
    QVERIFY(ctl("incl pitch=1.0 roll=0.8"));
    QTRY_COMPARE_WITH_TIMEOUT(text("normedPitch"), QString("1.7"), 20000);
    QCOMPARE(text("normedRoll"), QString("1.4"));
    QVERIFY(!outOfLimits("normedPitch"));
    QVERIFY(!outOfLimits("normedRoll"));
    QVERIFY(ctl("incl pitch=1.5 roll=1.2"));
    QTRY_VERIFY_WITH_TIMEOUT(outOfLimits("normedPitch") && outOfLimits("normedRoll"), 20000);
    QVERIFY(ctl("incl pitch=0 roll=0"));
    QTRY_VERIFY_WITH_TIMEOUT(!outOfLimits("normedPitch") && !outOfLimits("normedRoll"), 20000);
    QVERIFY(ctl("incl pitch=-1.5"));
    QTRY_VERIFY_WITH_TIMEOUT(outOfLimits("normedPitch"), 20000);
    QCOMPARE(text("normedPitch").left(1), QString("-"));
    QVERIFY(!outOfLimits("normedRoll"));
    QVERIFY(ctl("incl pitch=-1.0"));
    QTRY_VERIFY_WITH_TIMEOUT(!outOfLimits("normedPitch"), 20000);
    QMetaObject::invokeMethod(incl, "disableInclinometerMessages");
}

// Low voltage opens the countdown with its switch-off button; power from the
// charger closes it and the bar shows the charging mark.
void TestPowerProgram::lowVoltageCountDown()
{
    open("/qml/Views/Preferences/Vyx5Preferences.qml");
    QVERIFY(ctl("scenario low-voltage speed=10"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::findObject("shutDownTimerDialog"), 5000);
    QCOMPARE(dialogText("shutDownTimerDialog"),
             QString("WICHTIG: Niedrige Akkuspannung. Gerät wird in 5 Minuten heruntergefahren. "
                     "Gerät an Stromquelle anschließen."));
    QVERIFY(isShown("chargingMark") == false);
    QObject *dialog = programtest::findObject("shutDownTimerDialog");
    QVERIFY(dialog);
    QQuickItem *button = programtest::findItem(qobject_cast<QQuickItem *>(dialog->property("contentItem").value<QObject *>()),
                                               "dialogAcceptButton");
    QVERIFY(button && button->isVisible());
    QVERIFY(ctl("battery charge=1"));
    QTRY_VERIFY(!programtest::findObject("shutDownTimerDialog"));
    QTRY_VERIFY(isShown("chargingMark"));
    QVERIFY(!isShown("batteryLevelText"));
}

// With contract and company data in order, a faulty inclinometer holds the
// documented test in its error dialog until the sensor answers OK.
void TestPowerProgram::documentedTestWaitsForTheInclinometer()
{
    QObject *store = settings();
    for (const char *name : {"companyName", "companyStreet", "companyZip", "companyLocation", "companyPhone"})
        store->setProperty(name, "x");
    store->setProperty("orderProcessingContractAgreed", true);
    store->setProperty("niveauCompensation", 1);
    store->setProperty("settingsCheckedAtStartup", true);
    QVERIFY(ctl("incl status=3"));
    open("/qml/Views/Vyx5StartView.qml");
    QTest::qWait(1500);   // the start page's polls have been answered
    QVERIFY(programtest::tap("documentedTestButton"));
    QTRY_VERIFY(programtest::findObject("inclinometerErrorDialog"));
    QObject *dialog = programtest::findObject("inclinometerErrorDialog");
    QCOMPARE(dialog->property("title").toString(), QString("Fehlerhafter Niveausensor"));
    QVERIFY(dialog->property("text").toString().endsWith("(Fehlercode: 3)"));
    QCOMPARE(page(), QString("/qml/Views/Vyx5StartView.qml"));
    QVERIFY(ctl("incl status=1"));
    QTRY_COMPARE_WITH_TIMEOUT(page(), QString("/qml/Views/Measurement/Vyx5DocumentedTest.qml"), 5000);
}

// Adjustment level: the service menu leads to the calibration menu and its
// inclinometer calibration, which writes the offsets and the log line and
// turns "not calibrated" into OK.
void TestPowerProgram::inclinometerCalibrationFromTheServiceMenu()
{
    QVERIFY(ctl("incl status=9 pitch=0.5 roll=0.25"));
    programtest::contextObject("Vyx5Loader")->setProperty("serviceMenuLogInLevel", 2);
    open("/qml/Views/Preferences/ServicePreferences.qml");
    QVERIFY(programtest::tap("deviceStatusEntry"));
    QTRY_COMPARE(page(), QString("/qml/Views/ServiceMenu/Vyx5DebugDeviceData.qml"));
    open("/qml/Views/Preferences/ServicePreferences.qml");
    QVERIFY(programtest::tap("systemAdjustmentEntry"));
    QVERIFY(programtest::tap("inclinometerCalibrationEntry"));
    QTRY_VERIFY(isShown("calibrationMissingText"));
    QCOMPARE(text("inclinometerVerdictText"), QString("i.O."));
    QObject *reader = programtest::contextObject("CalibrationLogReader");
    QVERIFY(!reader->property("inclinometerCalibrated").toBool());
    QVERIFY(programtest::tap("calibrateInclinometerButton"));
    QTRY_VERIFY(simulatorLogged("in 36/4 0"));
    QTRY_VERIFY(!isShown("calibrationMissingText"));
    QCOMPARE(text("inclinometerVerdictText"), QString("i.O."));
    QVERIFY(reader->property("inclinometerCalibrated").toBool());
    QFile log(qEnvironmentVariable("VYX_ROOT") + "/mnt/sdcard/.vyx5/log/calibrations.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(",IS,0.500,0.250"));
    open("/qml/Views/Preferences/Vyx5Preferences.qml");
    QTRY_VERIFY(simulatorLogged("in 36/3 0"));
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    // The user is active: no dimming or inactivity countdown during the checks.
    run.devsim = QStringList{"--update", "--state", "4"};
    return programtest::runProgram<TestPowerProgram>(argc, argv, run);
}

#include "test_power_program.moc"
