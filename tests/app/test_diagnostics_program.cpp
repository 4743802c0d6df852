// The diagnostics archive in the whole program, with broker and simulator:
// from the preferences through the confirmation to the run's dialog, an
// archive on the stick; mails that the network settings do not allow, that
// wait for the WLAN stand-ins' configuration, and that the WLAN prevents.

#include "mailsink.h"
#include "programrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

const vyx::test::TempRoot *g_root = nullptr;

// Looked up anew on each call instead of being kept, because the dialog comes and goes during the
// tests. Null means that there is no run dialog.
QObject *dialog()
{
    return programtest::findObject("writeDiagnosticsDialog");
}

// Without a dialog this gives an invalid QVariant, which converts to an empty string, 0 or false.
// Polling checks can therefore start before the dialog exists and simply try again.
QVariant dialogProperty(const char *name)
{
    QObject *object = dialog();
    return object ? object->property(name) : QVariant();
}

void openDiagnostics()
{
    programtest::open("/qml/Views/Preferences/Vyx5Preferences.qml");
    QVERIFY(programtest::tap("additionalPreferencesEntry"));
    QTRY_COMPARE(programtest::page(), QString("/qml/Views/Preferences/AdditionalPreferences.qml"));
}

// Ends with the confirmation accepted and leaves open what follows: the run's dialog or one of the
// error dialogs, for which the caller waits. The accept button is tapped by dialog name, as
// several dialogs have a button called dialogAcceptButton.
void startConfirmed()
{
    QVERIFY(programtest::tap("diagnosticsStart"));
    QTRY_VERIFY(programtest::isOpen("diagnosticsConfirmation"));
    QVERIFY(programtest::tap("dialogAcceptButton", "diagnosticsConfirmation"));
}

// A missing file reads as empty, so a poll for "down" keeps waiting and an empty address counts as
// no address.
QString wlanState(const char *name)
{
    QFile file(QString::fromStdString(g_root->file(std::string("/wlansim/state/") + name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using programtest::screenshot;

} // namespace

// The slots share one running program and run in the order declared, each building on the one
// before. The first expects mode 0 as the starting choice, the second switches to mode 1, which
// the later ones keep, the third completes the network settings, and the last removes the
// mail.args file that the third left.
class TestDiagnosticsProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void toStick();
    void mailWithIncompleteNetworkSettings();
    void mailOnceTheWlanIsConfigured();
    void mailWithoutWlan();
};

void TestDiagnosticsProgram::toStick()
{
    openDiagnostics();
    QCOMPARE(programtest::itemProperty("diagnosticsModeChoice_0", "current").toBool(), true);
    startConfirmed();
    QTRY_VERIFY(programtest::isOpen("writeDiagnosticsDialog"));
    QCOMPARE(dialogProperty("width").toInt(), 500);
    QCOMPARE(dialogProperty("height").toInt(), 250);
    QCOMPARE(dialogProperty("title").toString(), QString("Diagnosedateien sichern"));
    QCOMPARE(dialogProperty("dialogIconChar").toString(), QString("!"));
    // The script waits for the test: the run is still going.
    QTest::qWait(300);
    QCOMPARE(dialogProperty("text").toString(), QString("USB-Stick während des Vorgangs nicht entfernen."));
    QVERIFY(!dialogProperty("acceptButton").toBool());
    QVERIFY(!dialogProperty("cancelButton").toBool());
    screenshot("running");

    // Ends the wait of the archive script, which looks for "go" one level above the directory it
    // is given. The file stays, so the archive scripts of the later mail tests pass their loop at
    // once.
    g_root->write("/mnt/sdcard/go", "");
    QTRY_COMPARE_WITH_TIMEOUT(dialogProperty("text").toString(),
                              QString("Diagnosedatei erfolgreich erstellt und auf USB-Stick gespeichert."), 20000);
    QVERIFY(dialogProperty("acceptButton").toBool());
    QVERIFY(!dialogProperty("cancelButton").toBool());
    screenshot("done");
    const QStringList onStick =
            QDir(QString::fromStdString(g_root->file("/mnt/usb"))).entryList({"Diagnostics_*.tar.gz"}, QDir::Files);
    QCOMPARE(onStick.size(), 1);
    QVERIFY(programtest::tap("dialogAcceptButton", "writeDiagnosticsDialog"));
    QTRY_VERIFY(!programtest::isOpen("writeDiagnosticsDialog"));
}

void TestDiagnosticsProgram::mailWithIncompleteNetworkSettings()
{
    openDiagnostics();
    QVERIFY(programtest::tap("diagnosticsModeChoice_1"));
    QTRY_COMPARE(programtest::contextObject("DiagnosticsManager")->property("diagnosticsMode").toInt(), 1);
    QVERIFY(programtest::itemProperty("diagnosticsModeChoice_1", "current").toBool());
    startConfirmed();
    QTRY_VERIFY(programtest::isOpen("networkIncompleteDialog"));
    QCOMPARE(programtest::findObject("networkIncompleteDialog")->property("text").toString(),
             QString("E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind."));
    screenshot("incomplete");
    // Stricter than asking whether it is open: no run dialog may exist, neither now nor after the
    // message has been accepted.
    QVERIFY(!dialog());
    QVERIFY(programtest::tap("dialogAcceptButton", "networkIncompleteDialog"));
    QTRY_VERIFY(!programtest::isOpen("networkIncompleteDialog"));
    QVERIFY(!dialog());
    // The mode stays for the run, also on the page anew.
    openDiagnostics();
    QTRY_VERIFY(programtest::itemProperty("diagnosticsModeChoice_1", "current").toBool());
}

// The dialog opens, and the run starts, only once the WLAN has an address;
// closing it switches the WLAN off.
void TestDiagnosticsProgram::mailOnceTheWlanIsConfigured()
{
    QVERIFY(programtest::useWorkshopWlan());
    QObject *settings = programtest::contextObject("Settings");
    settings->setProperty("mailUseCustomSettings", 1);
    settings->setProperty("mailRecipient", "werkstatt@example.org");
    // Holds the configuration back long enough for the loop below to watch a stretch in which no
    // mail may be sent yet.
    g_root->write("/wlansim/configure.delay", "1");

    openDiagnostics();
    QTRY_VERIFY(programtest::itemProperty("diagnosticsModeChoice_1", "current").toBool());
    startConfirmed();
    QElapsedTimer waited;
    waited.start();
    // Written out instead of a QTRY macro because a second condition must hold throughout the
    // wait: no mail.args before the dialog opens. qWait keeps the event loop running between the
    // looks. After 20 seconds the loop gives up and the check behind it fails.
    while (!programtest::isOpen("writeDiagnosticsDialog") && waited.elapsed() < 20000) {
        QVERIFY(!QFile::exists(QString::fromStdString(g_root->file("/mnt/sdcard/mail.args"))));
        QTest::qWait(20);
    }
    QVERIFY(programtest::isOpen("writeDiagnosticsDialog"));
    QVERIFY(!wlanState("address").isEmpty());
    // A lower bound that fails if the dialog opens without waiting for the configuration. It stays
    // well below the delay because the clock starts only after the confirmation was accepted, when
    // part of the delay may have passed.
    QVERIFY(waited.elapsed() >= 500);
    QTRY_COMPARE_WITH_TIMEOUT(dialogProperty("text").toString(),
                              QString("Diagnosedatei erfolgreich erstellt und als E-Mail versendet."), 20000);
    QVERIFY(QFile::exists(QString::fromStdString(g_root->file("/mnt/sdcard/mail.args"))));
    QVERIFY(programtest::tap("dialogAcceptButton", "writeDiagnosticsDialog"));
    QTRY_COMPARE(wlanState("interface"), QString("down"));
}

void TestDiagnosticsProgram::mailWithoutWlan()
{
    // The removal has to succeed, which also ties this test to the mail sent before it. Only with
    // the old file gone does its absence at the end show that this run sent nothing.
    QVERIFY(QFile::remove(QString::fromStdString(g_root->file("/mnt/sdcard/mail.args"))));
    QVERIFY(programtest::ctl({"wlan", "dhcp", "fail"}));
    openDiagnostics();
    startConfirmed();
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("networkErrorDialog"), 20000);
    QObject *error = programtest::findObject("networkErrorDialog");
    QCOMPARE(error->property("title").toString(), QString("Fehler"));
    QCOMPARE(error->property("text").toString(),
             QString("Verbindung mit dem Drahtlosnetzwerk kann nicht hergestellt werden. Bitte überprüfen sie die "
                     "Netzwerkeinstellungen."));
    screenshot("nowlan");
    QVERIFY(!dialog());
    // Here the WLAN goes down while the error dialog is still open, whereas after a sent mail the
    // test looks for it only once the dialog was closed.
    QTRY_COMPARE(wlanState("interface"), QString("down"));
    QVERIFY(programtest::tap("dialogAcceptButton", "networkErrorDialog"));
    QVERIFY(!QFile::exists(QString::fromStdString(g_root->file("/mnt/sdcard/mail.args"))));
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    run.ending = programtest::Ending::ShutdownPage;
    run.devsim = QStringList{"--state", "4"};
    run.prepare = [](programtest::ProgramRoot &program) {
        g_root = &program.root();
        const vyx::test::TempRoot &root = program.root();
        root.mkdir("/mnt/usb");
        root.write("/dev/sda1", "");
        if (!vyx::test::provideWorkshopWlan(root))
            return false;
        // An archive script that waits for the test's word, and a mail
        // script that notes that it ran.
        const std::pair<const char *, const char *> scripts[] = {
            {"/etc/vyx5_createDiagnosticsArchive.sh",
             "while [ ! -e \"$1/../go\" ]; do sleep 0.1; done\nprintf archive > \"$1/$2.tar.gz\"\n"},
            {"/etc/wifi_sendMail.sh", "printf '%s\\n' \"$@\" > \"$VYX_ROOT/mnt/sdcard/mail.args\"\n"},
        };
        for (const auto &[path, body] : scripts) {
            const std::string script = root.write(path, std::string("#!/bin/sh\n") + body);
            // This replaces the whole permission set: execute lets the program start the script
            // directly, and read is needed because the shell named in its first line opens the
            // file itself.
            if (!QFile::setPermissions(QString::fromStdString(script), QFile::ReadOwner | QFile::ExeOwner))
                return false;
        }
        return true;
    };
    return programtest::runProgram<TestDiagnosticsProgram>(argc, argv, run);
}

#include "test_diagnostics_program.moc"
