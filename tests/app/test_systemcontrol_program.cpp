// The whole program against the broker and the device simulator as
// processes: its start-up requests and their answers, a critical error shown
// on the system-error page, an update from the USB stick that fails with the
// device already up to date, one that leaves U-Boot unrestored, and one that
// runs, after which the device
// restarts and the program ends.

#include "programrun.h"

#include <QQmlProperty>
#include <QTest>


namespace {

using programtest::isOpen;
using programtest::page;

QString text(const char *objectName, const char *property = "text")
{
    QObject *object = programtest::findObject(objectName);
    return object ? QQmlProperty::read(object, property).toString() : QString();
}

} // namespace

class TestSystemControlProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void startUpRequestsInOrder();
    void versionsAnswered();
    void criticalErrorPage();
    void updateAlreadyUpToDate();
    void updateLeavesUbootUnrestored();
    void updateRuns();
};

// The GUI's first messages to system control and to itself (the start
// view's inclinometer poll runs alongside).
void TestSystemControlProgram::startUpRequestsInOrder()
{
    const QStringList expected{"in 49/1 0", "in 32/2 1 64", "in 32/16 0", "in 49/8 0"};
    const QRegularExpression systemControl("^in (32|49)/");
    QStringList first;
    QTRY_VERIFY_WITH_TIMEOUT((first = programtest::receivedMessages().filter(systemControl).mid(0, 4)).size() == 4,
                             10000);
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(first.at(i).startsWith(expected.at(i)), qPrintable(first.join(" | ")));
}

void TestSystemControlProgram::versionsAnswered()
{
    QObject *sc = programtest::contextObject("SystemControl");
    QTRY_COMPARE(sc->property("overallSwVersion").toString(), QString("54  - 1.2.3.4"));
    QTRY_COMPARE(sc->property("DeviceId").toString(), QString("1234"));
    QTRY_COMPARE(sc->property("hwRev").toString(), QString("2.5"));
    // The update result has its own message; its value before it is 0 too.
    const auto handled = [sc] {
        bool done = false;
        QMetaObject::invokeMethod(sc, "initialRequestsHandled", Q_RETURN_ARG(bool, done));
        return done;
    };
    QTRY_VERIFY(handled());
    QCOMPARE(sc->property("updateResult").toInt(), 0);
}

void TestSystemControlProgram::criticalErrorPage()
{
    QVERIFY(programtest::ctl({"critical", "32", "2"}));
    QTRY_COMPARE(page(), QString("/qml/Views/SystemStateInfo/Vyx5SystemError.qml"));
    QTRY_COMPARE(text("systemErrorLine"), QString("Fehlercode: 32.2 - TouchScreen hat Fehlfunktion."));
}

// The update service finds the installed version up to date: the update page
// shows it, and closing the message leads to the start page.
void TestSystemControlProgram::updateAlreadyUpToDate()
{
    QVERIFY(programtest::ctl({"update", "outcome=fail:2", "step=100"}));
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/Preferences/DebugUpdatePreferences.qml");
    QVERIFY(programtest::tap("usbUpdateButton"));
    QTRY_COMPARE(page(), QString("/qml/Views/SystemStateInfo/Vyx5UpdateInfo.qml"));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("updateErrorDialog"), 10000);
    QCOMPARE(text("updateErrorDialog"),
             QString("Auf dem Gerät ist bereits die neueste Software installiert. Aktuelle Version: 54  - 1.2.3.4"));
    QVERIFY(!isOpen("updateInfoDialog"));
    QCOMPARE(programtest::contextObject("SystemControl")->property("updateState").toInt(), 0);
    QVERIFY(programtest::tap("dialogAcceptButton", "updateErrorDialog"));
    QTRY_COMPARE(page(), QString("/qml/Views/Vyx5StartView.qml"));
}

// A first stage that could neither write U-Boot nor put it back: the user
// is told not to switch the device off.
void TestSystemControlProgram::updateLeavesUbootUnrestored()
{
    QVERIFY(programtest::ctl({"update", "outcome=fail:5", "step=100"}));
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/Preferences/DebugUpdatePreferences.qml");
    QVERIFY(programtest::tap("usbUpdateButton"));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("updateErrorDialog"), 10000);
    QCOMPARE(text("updateErrorDialog"),
             QString("Fehler beim Update. Das Gerät darf nicht ausgeschaltet werden. Bitte den Service anrufen."));
    QVERIFY(programtest::tap("dialogAcceptButton", "updateErrorDialog"));
    QTRY_COMPARE(page(), QString("/qml/Views/Vyx5StartView.qml"));
}

// A successful update shows its progress until the device restarts; the
// program then ends through the shut-down page (checked by main).
void TestSystemControlProgram::updateRuns()
{
    // Steps long enough that a loaded machine still shows the unpacking state.
    QVERIFY(programtest::ctl({"update", "outcome=ok", "step=2500"}));
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/Preferences/DebugUpdatePreferences.qml");
    QVERIFY(programtest::tap("usbUpdateButton"));
    QTRY_COMPARE_WITH_TIMEOUT(page(), QString("/qml/Views/SystemStateInfo/Vyx5UpdateInfo.qml"), 10000);
    QTRY_VERIFY(isOpen("updateInfoDialog"));
    QTRY_COMPARE(text("updateStateText"), QString("Update wird von USB-Stick entpackt."));
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    // The device's restart after the update ends the program.
    run.ending = programtest::Ending::Device;
    run.devsim = QStringList{"--update", "--state", "4"};
    return programtest::runProgram<TestSystemControlProgram>(argc, argv, run);
}

#include "test_systemcontrol_program.moc"
