// The WLAN in the whole program, with broker, simulator and the WLAN script
// stand-ins: a new user sets up "Werkstatt" from the preferences and tests
// it; failed attempts, a cancelled scan and passphrase, the static addresses'
// checks, the WLAN switched off when the page is left, the WLAN update
// connecting first and the WLAN log on the device-status view.

#include "latencyprobe.h"
#include "mailsink.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using programtest::isOpen;
using programtest::tap;

namespace {

const vyx::test::TempRoot *g_root = nullptr;

QString wlanState(const char *name)
{
    QFile file(QString::fromStdString(g_root->file(std::string("/wlansim/state/") + name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The scripts called so far, by name.
QStringList scriptCalls()
{
    QStringList calls;
    QDir dir(QString::fromStdString(g_root->file("/wlansim/calls")));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::ReadOnly);
        const QList<QByteArray> words = file.readAll().split('\0');
        calls << QString::fromUtf8(words.mid(0, words.size() - 1).join(' '));
    }
    return calls;
}

using programtest::screenshot;

QObject *settings()
{
    return programtest::contextObject("Settings");
}

QString message()
{
    QObject *dialog = programtest::findObject("wlanMessage");
    return dialog && dialog->property("visible").toBool() ? dialog->property("text").toString() : QString();
}

void openWlanPage()
{
    programtest::open("/qml/Views/Preferences/Vyx5Preferences.qml");
    QVERIFY(tap("interfacePreferencesEntry"));
    QTRY_COMPARE(programtest::page(), QString("/qml/Views/Preferences/Vyx5InterfacePreferences.qml"));
    QVERIFY(tap("wlanPreferencesEntry"));
    QTRY_COMPARE(programtest::page(), QString("/qml/Views/Preferences/Vyx5WlanPreferences.qml"));
}

// Scans and chooses "Werkstatt", the first access point.
void chooseWorkshop()
{
    QVERIFY(tap("wlanScan"));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("accessPointDialog"), 20000);
    QVERIFY(tap("tableRow0", "accessPointTable"));
    QVERIFY(tap("dialogAcceptButton", "accessPointDialog"));
    QTRY_VERIFY(isOpen("wlanPasswordDialog"));
}

void enterPassphrase(const QString &passphrase)
{
    QVERIFY(tap("wlanPasswordInput"));
    programtest::type(passphrase);
    // Typed as dots, the dialog's buttons above the keyboard.
    QVERIFY(programtest::itemProperty("wlanPasswordInput", "displayText").toString() != passphrase);
    QTRY_VERIFY(QGuiApplication::inputMethod()->isVisible());
    const auto dialog = programtest::findObject("wlanPasswordDialog")->property("contentItem").value<QQuickItem *>();
    QQuickItem *accept = programtest::findItem(dialog, "dialogAcceptButton");
    QVERIFY(accept);
    QTRY_VERIFY(programtest::keyboardSettled());
    QTRY_VERIFY(accept->mapToScene(QPointF(0, accept->height())).y() <= programtest::item("keyboard")->y());
    programtest::screenshot("passphrase");
    QVERIFY(tap("dialogAcceptButton", "wlanPasswordDialog"));
}

void closeMessage()
{
    QVERIFY(tap("dialogCancelButton", "wlanMessage"));
    QTRY_VERIFY(!isOpen("wlanMessage"));
}

} // namespace

class TestWlanProgram : public QObject
{
    Q_OBJECT

private slots:
    void newUserSetsUpTheWorkshopWlan();
    void samePassphraseStartsNoTest();
    void failedConnections_data();
    void failedConnections();
    void cancelledScanAndPassphrase();
    void staticAddresses();
    void leavingThePageSwitchesOff();
    void updateConnectsFirst();
    void connectionBeforeNetworkUse();
    void deviceStatusShowsTheLog();
};

// As a new user would: scan, "Werkstatt", its passphrase, and the test that
// follows on its own; the WLAN symbol shows while the connection is up.
void TestWlanProgram::newUserSetsUpTheWorkshopWlan()
{
    g_root->write("/wlansim/ping.delay", "1");
    openWlanPage();
    QCOMPARE(programtest::text("macText"), QString("00:50:43:12:34:56"));
    QCOMPARE(programtest::text("shownSsidText"), QString());
    QVERIFY(tap("wlanScan"));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("accessPointDialog"), 20000);
    screenshot("choice");
    QCOMPARE(programtest::cutTableTitles("accessPointTable"), QStringList());
    QCOMPARE(programtest::findObject("accessPointDialog")->property("selectedRow").toInt(), 0);
    QVERIFY(tap("dialogAcceptButton", "accessPointDialog"));
    QCOMPARE(settings()->property("wlanSSID").toString(), QString("Werkstatt"));
    QCOMPARE(settings()->property("wlanEnc").toString(), QString("WPA2"));
    QTRY_VERIFY(isOpen("wlanPasswordDialog"));
    enterPassphrase("werkstatt2024");
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isShown("wlanSymbol"), 20000);
    QVERIFY(isOpen("wlanWaitDialog"));
    screenshot("testing");
    QTRY_COMPARE_WITH_TIMEOUT(message(), QString("Verbindung zum Server konnte hergestellt werden."), 20000);
    QTRY_VERIFY(!programtest::isShown("wlanSymbol"));
    QCOMPARE(programtest::text("shownIpText"), QString("192.168.10.23"));
    QCOMPARE(programtest::text("shownSsidText"), QString("Werkstatt"));
    screenshot("tested");
    // A success informs and is closed by OK.
    QCOMPARE(programtest::findObject("wlanMessage")->property("dialogIconChar").toString(), QString("i"));
    QVERIFY(!programtest::isShown("dialogCancelButton"));
    QVERIFY(tap("dialogAcceptButton", "wlanMessage"));
    QTRY_VERIFY(!isOpen("wlanMessage"));
    screenshot("page");
    QTRY_COMPARE(wlanState("interface"), QString("down"));
    QFile::remove(QString::fromStdString(g_root->file("/wlansim/ping.delay")));
}

void TestWlanProgram::samePassphraseStartsNoTest()
{
    openWlanPage();
    chooseWorkshop();
    const int calls = scriptCalls().size();
    enterPassphrase("werkstatt2024");
    QTest::qWait(500);
    QVERIFY(!isOpen("wlanWaitDialog"));
    QVERIFY(!scriptCalls().mid(calls).join('\n').contains("wifi_connect.sh"));
}

void TestWlanProgram::failedConnections_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QString>("hint");
    // A refused connection points at SSID and passphrase.
    QTest::newRow("wrong passphrase") << "falsch1234" << QStringList() << "\nBitte SSID und WLAN-Passwort prüfen.";
    QTest::newRow("no DHCP answer") << "werkstatt2024" << QStringList{"wlan", "dhcp", "fail"} << QString();
}

void TestWlanProgram::failedConnections()
{
    QFETCH(QString, passphrase);
    QFETCH(QStringList, simulator);
    QFETCH(QString, hint);
    if (!simulator.isEmpty())
        QVERIFY(programtest::ctl(simulator));
    // The same passphrase as stored starts no test: forget it first.
    settings()->setProperty("wlanPasswd", "");
    openWlanPage();
    chooseWorkshop();
    enterPassphrase(passphrase);
    QTRY_COMPARE_WITH_TIMEOUT(message(),
                              QString("Verbindung zum Drahtlosnetzwerk kann nicht hergestellt werden. Bitte Einstellungen "
                                      "prüfen.") + hint,
                              20000);
    QCOMPARE(programtest::findObject("wlanMessage")->property("dialogIconChar").toString(), QString("!"));
    closeMessage();
    QVERIFY(!programtest::isShown("wlanSymbol"));
    QTRY_COMPARE(wlanState("interface"), QString("down"));
    QVERIFY(programtest::ctl({"wlan", "dhcp", "ok", "192.168.10.23"}));
}

// Nothing chosen is kept: the SSID and encryption stay as they were.
void TestWlanProgram::cancelledScanAndPassphrase()
{
    settings()->setProperty("wlanSSID", "Werkstatt");
    settings()->setProperty("wlanEnc", "WPA2");
    openWlanPage();
    // The last row by the arrows, which stop at the table's end.
    QVERIFY(tap("wlanScan"));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("accessPointDialog"), 20000);
    QObject *choice = programtest::findObject("accessPointDialog");
    for (const auto &[arrow, row] : {std::pair{"accessPointDown", 1}, {"accessPointDown", 2}, {"accessPointDown", 2},
                                     {"accessPointUp", 1}, {"accessPointDown", 2}}) {
        QVERIFY(tap(arrow));
        QTRY_COMPARE(choice->property("selectedRow").toInt(), row);
    }
    QVERIFY(tap("dialogAcceptButton", "accessPointDialog"));
    QTRY_VERIFY(isOpen("wlanPasswordDialog"));
    QCOMPARE(settings()->property("wlanEnc").toString(), QString("WEP"));
    QVERIFY(tap("dialogCancelButton", "wlanPasswordDialog"));
    QCOMPARE(settings()->property("wlanSSID").toString(), QString("Werkstatt"));
    QCOMPARE(settings()->property("wlanEnc").toString(), QString("WPA2"));

    g_root->write("/wlansim/scan.delay", "5");
    QVERIFY(tap("wlanScan"));
    QTRY_VERIFY(isOpen("wlanWaitDialog"));
    QVERIFY(tap("dialogCancelButton", "wlanWaitDialog"));
    QTRY_VERIFY(!isOpen("wlanWaitDialog"));
    QTest::qWait(1000);
    QVERIFY(!isOpen("wlanMessage"));
    QVERIFY(!isOpen("accessPointDialog"));
    QCOMPARE(settings()->property("wlanSSID").toString(), QString("Werkstatt"));
    QFile::remove(QString::fromStdString(g_root->file("/wlansim/scan.delay")));
}

void TestWlanProgram::staticAddresses()
{
    openWlanPage();
    QVERIFY(tap("addressMode_0"));
    QTRY_COMPARE(programtest::page(), QString("/qml/Views/Preferences/Vyx5WlanStaticPreferences.qml"));
    QCOMPARE(settings()->property("useDHCP").toInt(), 0);
    QQuickItem *ip = programtest::item("ipAddrInput");
    QVERIFY(ip);
    const std::pair<const char *, bool> entries[] = {
        {"192.168.1.256", false}, {"10.0.0", false}, {"1.2.3.4.5", false}, {"010.0.0.1", true}};
    for (const auto &[entry, taken] : entries) {
        ip->setProperty("text", QString(entry));
        QVERIFY(QMetaObject::invokeMethod(ip, "editingFinished"));
        QCOMPARE(isOpen("addressFormatDialog"), !taken);
        QCOMPARE(ip->property("text").toString(), QString(taken ? entry : "0.0.0.0"));
        if (!taken)
            QVERIFY(tap("dialogCancelButton", "addressFormatDialog"));
        QTRY_VERIFY(!isOpen("addressFormatDialog"));
    }
    // The other needed addresses are still unset: asked, and kept unstored.
    QVERIFY(tap("navAccept"));
    QTRY_VERIFY(isOpen("addressUnsetQuestion"));
    QVERIFY(tap("dialogCancelButton", "addressUnsetQuestion"));
    const std::pair<const char *, const char *> rest[] = {
        {"netmaskInput", "255.255.255.0"}, {"stdGatewayInput", "10.0.0.1"}, {"favoredDnsInput", "10.0.0.2"}};
    for (const auto &[field, entry] : rest) {
        programtest::item(field)->setProperty("text", QString(entry));
        QVERIFY(QMetaObject::invokeMethod(programtest::item(field), "editingFinished"));
    }
    screenshot("static");
    QVERIFY(tap("navAccept"));
    QTRY_COMPARE(programtest::page(), QString("/qml/Views/Preferences/Vyx5WlanPreferences.qml"));
    QCOMPARE(settings()->property("ipAddr").toString(), QString("010.0.0.1"));
    QCOMPARE(settings()->property("favoredDns").toString(), QString("10.0.0.2"));
    QCOMPARE(settings()->property("optionalDns").toString(), QString("0.0.0.0"));
    QVERIFY(tap("addressMode_1"));
    QTRY_COMPARE(settings()->property("useDHCP").toInt(), 1);
}

// Leaving the page switches the WLAN off without holding the screen, even
// with scripts that hang until they are killed (3 s each). What the page's
// change costs the thread stays far below a wait for one of them.
void TestWlanProgram::leavingThePageSwitchesOff()
{
    const int limitMs = 3000;
    openWlanPage();
    // The page reads the MAC address once, waiting for its script by design.
    QTRY_COMPARE(programtest::text("macText"), QString("00:50:43:12:34:56"));
    for (const char *step : {"/wlansim/disconnect.delay", "/wlansim/down.delay"})
        g_root->write(step, "30");
    const int calls = scriptCalls().size();
    vyx::test::LatencyProbe probe;
    probe.start();
    QVERIFY(tap("navCancel"));
    QTRY_COMPARE(programtest::page(), QString("/qml/Views/Preferences/Vyx5InterfacePreferences.qml"));
    // The switch-off of an earlier step may still be ending when counted.
    QTRY_VERIFY_WITH_TIMEOUT(scriptCalls().mid(calls).join('\n').endsWith(
                                     "wifi_control.sh mlan0 disconnect\nwifi_control.sh mlan0 down"),
                             10000);
    QTest::qWait(limitMs + 500); // until the down script is killed
    probe.stop();
    for (const char *step : {"/wlansim/disconnect.delay", "/wlansim/down.delay"})
        QFile::remove(QString::fromStdString(g_root->file(step)));
    QVERIFY2(probe.worstStallMs() < limitMs / 2,
             qPrintable(QString("GUI thread stalled %1 ms").arg(probe.worstStallMs())));
}

// The update request goes out once the WLAN is configured; its error
// switches the WLAN off.
void TestWlanProgram::updateConnectsFirst()
{
    QVERIFY(programtest::ctl({"update", "outcome=fail:2", "step=3000"}));
    g_root->write("/wlansim/configure.delay", "1");
    programtest::open("/qml/Views/Preferences/Vyx5UpdatePreferences.qml");
    QVERIFY(tap("navContinue"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::simulatorLogged("in 32/34"), 20000);
    // The address comes only at the end of the configuration.
    QVERIFY(!wlanState("address").isEmpty());
    QVERIFY(isOpen("updateWaitDialog"));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("updateErrorDialog"), 20000);
    QTRY_COMPARE(wlanState("interface"), QString("down"));
    QVERIFY(tap("dialogAcceptButton", "updateErrorDialog"));
    QFile::remove(QString::fromStdString(g_root->file("/wlansim/configure.delay")));
}

// What mailing takes before it uses the network: incomplete settings start
// nothing; a failed connection runs no step, says so and switches the WLAN
// off; a connection runs the step and stays until the page is left.
void TestWlanProgram::connectionBeforeNetworkUse()
{
    QQmlComponent component(programtest::engine());
    component.setData("import QtQuick 2.15\nimport \"qrc:/qml/Elements/Dialogs\"\n"
                      "Vyx5WlanConnection { releaseWithPage: true; property int steps: 0\n"
                      "    function start() { return run(function() { steps += 1 }) } }\n",
                      QUrl("qrc:/qml/connectionprobe.qml"));
    QObject *created = component.beginCreate(programtest::engine()->rootContext());
    QVERIFY2(created, qPrintable(component.errorString()));
    // In the window, where the tests find its dialogs; gone with it.
    auto *probe = qobject_cast<QQuickItem *>(created);
    probe->setParent(programtest::mainWindow()->contentItem());
    probe->setParentItem(programtest::mainWindow()->contentItem());
    component.completeCreate();
    const auto start = [&] {
        QVariant started;
        QMetaObject::invokeMethod(probe, "start", Q_RETURN_ARG(QVariant, started));
        return started.toBool();
    };
    programtest::open("/qml/Views/Preferences/Vyx5Preferences.qml");

    settings()->setProperty("wlanPasswd", "");
    QVERIFY(!start());
    QTRY_VERIFY(isOpen("networkIncompleteDialog"));
    QVERIFY(tap("dialogAcceptButton", "networkIncompleteDialog"));

    settings()->setProperty("wlanPasswd", "werkstatt2024");
    QVERIFY(programtest::ctl({"wlan", "dhcp", "fail"}));
    QVERIFY(start());
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("networkErrorDialog"), 20000);
    QCOMPARE(probe->property("steps").toInt(), 0);
    QTRY_COMPARE(wlanState("interface"), QString("down"));
    QVERIFY(tap("dialogAcceptButton", "networkErrorDialog"));

    QVERIFY(programtest::ctl({"wlan", "dhcp", "ok", "192.168.10.23"}));
    QVERIFY(start());
    QTRY_COMPARE_WITH_TIMEOUT(probe->property("steps").toInt(), 1, 20000);
    QCOMPARE(wlanState("address"), QString("192.168.10.23"));
    programtest::open("/qml/Views/Preferences/Vyx5InterfacePreferences.qml");
    QTRY_COMPARE(wlanState("interface"), QString("down"));
    QVERIFY(!probe->property("inUse").toBool());
    delete probe;
}

void TestWlanProgram::deviceStatusShowsTheLog()
{
    programtest::open("/qml/Views/ServiceMenu/Vyx5DebugDeviceData.qml");
    QVERIFY(tap("wifiLogButton"));
    QTRY_VERIFY(programtest::isShown("wifiLogText"));
    QTRY_VERIFY(programtest::text("wifiLogText").contains("OKAY Test Connection to 'Werkstatt': Success\n"));
    QVERIFY(programtest::text("wifiLogText").contains("FAIL Test Connection to 'Werkstatt': Error configuring connection. Return code: 2\n"));
    screenshot("devicestatus");
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    run.ending = programtest::Ending::ShutdownPage;
    run.devsim = QStringList{"--update", "--state", "4"};
    run.prepare = [](programtest::ProgramRoot &program) {
        g_root = &program.root();
        const vyx::test::TempRoot &root = program.root();
        if (!vyx::test::installWlanStandIns(root))
            return false;
        root.mkdir("/wlansim");
        const QString seed = qEnvironmentVariable("VYX_SOURCE_DIR") + "/platform/rundata/wlansim/";
        for (const char *name : {"access_points.xml", "networks", "dhcp", "reachable", "mac"}) {
            if (!QFile::copy(seed + name, QString::fromStdString(root.file("/wlansim/") + name)))
                return false;
        }
        qputenv("PATH", QByteArray::fromStdString(root.file("/standin-bin")) + ':' + qgetenv("PATH"));
        return true;
    };
    return programtest::runProgram<TestWlanProgram>(argc, argv, run);
}

#include "test_wlan_program.moc"
