// The WLAN controller over the device script stand-ins (platform/rundata/etc,
// acting on the root's /wlansim) in a private network with loopback only:
// signals in their order, WLAN-log lines and every script's arguments byte
// for byte.

#include "latencyprobe.h"
#include "mailsink.h"
#include "msgcatalogue.h"
#include "namespaces.h"
#include "settings.h"
#include "temproot.h"
#include "vyx5accesspointmodel.h"
#include "vyx5networkcontroller.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

#include <time.h>

using vyx::test::TempRoot;

// A script call as a failed comparison shows it: its words.
namespace QTest {
// Has to be a specialisation in Qt's own namespace for QCOMPARE to pick it up. Qt Test releases
// the text with delete[], which is what qstrdup() allocates for.
template <>
char *toString(const QByteArrayList &call)
{
    return qstrdup(call.join(' ').constData());
}
} // namespace QTest

namespace {

// Returns an empty text on success and the reason otherwise, so one string serves as both result
// and message.
std::string enterNetwork()
{
    std::string error;
    return vyx::test::enterPrivateNetwork(&error) ? std::string() : error;
}
// Initialised before main(), so the process is in its private network before the application
// object exists. A failure cannot be reported yet at that point and is kept for initTestCase().
const std::string g_networkError = enterNetwork();

const char kLog[] = "/mnt/sdcard/.vyx5/log/wifi.log";
const QByteArray kServer = SC_UPDATE_DEFAULT_SERVER;

using Call = QByteArrayList;

// These helpers spell out the expected calls word by word: the script's name without its folder,
// then its arguments.
Call up() { return {"wifi_control.sh", "mlan0", "up"}; }
Call down() { return {"wifi_control.sh", "mlan0", "down"}; }
// Inside the test class the plain name finds QObject::disconnect, so the calls there are written
// ::disconnect().
Call disconnect() { return {"wifi_control.sh", "mlan0", "disconnect"}; }
Call dhcp() { return {"wifi_control.sh", "mlan0", "dhcp"}; }
// The defaults are the SSID and passphrase that a new Device has stored, so only tests that store
// others name them.
Call connectTo(const QByteArray &ssid = "Werkstatt", const QByteArray &passphrase = "werkstatt2024")
{
    return {"wifi_connect.sh", "mlan0", "wpa", ssid, passphrase};
}
Call ping(const QByteArray &host = kServer) { return {"ping", host, "-w2", "-q"}; }

// A device with the stand-ins, "Werkstatt" (WPA2) stored and accepting, DHCP
// answering, the update server reachable; the controller with short waits
// and every signal noted as text.
struct Device
{
    TempRoot root;
    Settings settings;
    Vyx5AccessPointModel model;
    std::unique_ptr<Vyx5NetworkController> controller;
    QStringList signalsSeen;
    // Read by the member initialiser, so it holds the original PATH before the constructor's body
    // changes it.
    QByteArray path = qgetenv("PATH");

    Device()
    {
        root.markMounted("/mnt/sdcard");
        // Checked at the end of the constructor only: a failed QVERIFY returns at once, and the
        // tests would then meet a Device without a controller.
        const bool installed = vyx::test::installWlanStandIns(root);
        qputenv("PATH", QByteArray::fromStdString(root.file("/standin-bin")) + ':' + path);
        sim("networks", "wpa\twerkstatt2024\tWerkstatt\n");
        sim("dhcp", "ok 192.168.10.23\n");
        sim("reachable", kServer + '\n');
        qputenv("VYX_SETTINGS_PATH", QByteArray::fromStdString(root.path() + "/settings"));
        Settings::configureStore();
        settings.initialize();
        store("Werkstatt", "WPA2", "werkstatt2024");
        controller = std::make_unique<Vyx5NetworkController>(&model, &settings);
        // Scripts that do not hang end well within these waits, also on two
        // cores that other work keeps busy.
        controller->setTimeouts({10000, 5000, 5000});
        Vyx5NetworkController *c = controller.get();
        // arg() turns the bool into a number, so the expected texts read "changed(1)" and
        // "changed(0)".
        QObject::connect(c, &Vyx5NetworkController::isWifiConnectedChanged, [this](bool on) {
            signalsSeen << QStringLiteral("changed(%1)").arg(on);
        });
        QObject::connect(c, &Vyx5NetworkController::accessPointScanError, [this] { signalsSeen << "scanError"; });
        QObject::connect(c, &Vyx5NetworkController::accessPointListUpdated, [this] { signalsSeen << "listUpdated"; });
        QObject::connect(c, &Vyx5NetworkController::connectionEstablished, [this] { signalsSeen << "established"; });
        // What a view reads when it is told.
        QObject::connect(c, &Vyx5NetworkController::connectionConfigured, [this] {
            signalsSeen << QStringLiteral("configured(connected=%1)").arg(controller->isWifiConnected());
        });
        QObject::connect(c, &Vyx5NetworkController::connectionTestOk, [this] { signalsSeen << "testOk"; });
        QObject::connect(c, &Vyx5NetworkController::connectionError, [this](int cause) {
            signalsSeen << QStringLiteral("error(%1)").arg(cause);
        });
        QVERIFY(installed);
        // Nothing that happened while setting up may count in a test.
        forget();
    }

    ~Device()
    {
        // The controller goes first, while the root, the settings and the changed PATH it works
        // with are still there.
        controller.reset();
        qputenv("PATH", path);
        qunsetenv("VYX_SETTINGS_PATH");
    }

    void sim(const std::string &name, const QByteArray &content) const
    {
        root.write("/wlansim/" + name, content.toStdString());
    }

    void store(const QString &ssid, const QString &encryption, const QString &passphrase)
    {
        settings.setWlanSSID(ssid);
        settings.setWlanEnc(encryption);
        settings.setWlanPasswd(passphrase);
        settings.saveNetworkSettings();
    }

    // What the scripts were called with, oldest first.
    QList<Call> calls() const
    {
        QList<Call> result;
        QDir dir(QString::fromStdString(root.file("/wlansim/calls")));
        // Each call has a file of its own, and the order of the names is the order of the calls.
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::ReadOnly);
            QByteArray content = file.readAll();
            // Every word ends with a NUL, the last one too. Without the chop each call would seem
            // to have an extra empty word; with it, an argument that really is empty still shows
            // as one.
            content.chop(1);
            result << content.split('\0');
        }
        return result;
    }

    // The WLAN log's lines without their time stamps.
    QStringList log() const
    {
        // Removes a stamp such as "2024-07-03 09:46:40 " so that lines can be compared as fixed
        // texts. Lines without a stamp stay as they are.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} "));
        QStringList lines = QString::fromLocal8Bit(QByteArray::fromStdString(vyx::test::readFile(root.file(kLog))))
                                .split('\n', Qt::SkipEmptyParts);
        for (QString &line : lines)
            line.remove(stamp);
        return lines;
    }

    // Forgets what was seen so far.
    void forget()
    {
        // Clears the three records that tests compare: signals, script calls and WLAN log. The
        // state of the controller and of the simulated network stays.
        signalsSeen.clear();
        QDir(QString::fromStdString(root.file("/wlansim/calls"))).removeRecursively();
        QFile::remove(QString::fromStdString(root.file(kLog)));
    }

    // Waits until `count` signals were seen, then a little longer for any
    // that should not come.
    bool waitForSignals(int count)
    {
        // Reaching the count is not the whole check. The extra 300 ms let surplus signals arrive,
        // and the callers then compare the complete list.
        const bool reached = QTest::qWaitFor([&] { return signalsSeen.size() >= count; }, 20000);
        QTest::qWait(300);
        return reached;
    }

    // Waits until `count` scripts have noted their call: a script started
    // on a loaded machine takes a while to get there.
    bool waitForCalls(int count) const
    {
        return QTest::qWaitFor([&] { return calls().size() >= count; }, 20000);
    }

    // Brings the device to the connected state as a starting point and drops the traces of getting
    // there. Returns false if that takes longer than 20 s.
    bool connectFirst()
    {
        controller->connectWifi();
        const bool connected = QTest::qWaitFor([&] { return controller->isWifiConnected(); }, 20000);
        forget();
        return connected;
    }
};

// A limit long enough that a coarse timer would visibly end it early.
const int kLimitMs = 4000;

// Sleeps until the monotonic clock, on which Qt's timers run, is 120 ms past
// a full second. A coarse timer's end is moved by up to 5 % of its interval
// (200 ms of kLimitMs) to a round moment, a full second first: a limit
// started now would end 120 ms early, more than a busy machine delays the
// news of the kill.
void startJustPastASecond()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // At 300 ms past a second this sleeps (1120 - 300) % 1000 = 820 ms, at 50 ms it sleeps 70 ms;
    // both end 120 ms past a full second. The remainder avoids waiting a whole second too long.
    QThread::msleep(unsigned(1120 - now.tv_nsec / 1000000) % 1000);
}

// The test runs when the connection is configured, as the views do.
void testWhenConfigured(Device &device)
{
    // Device connected its own slot to this signal earlier, and Qt calls slots in the order of
    // connection, so "configured" is noted before anything the test causes. The flows that connect
    // with true expect no "Success" line for the connecting itself.
    QObject::connect(device.controller.get(), &Vyx5NetworkController::connectionConfigured, device.controller.get(),
                     &Vyx5NetworkController::testConnection);
    device.controller->connectWifi(true);
}

QString connecting(const QString &text)
{
    return "Connecting to 'Werkstatt': " + text;
}

QString testing(const QString &text)
{
    return "Test Connection to 'Werkstatt': " + text;
}

// One row of the flow table. What `arrange` causes is forgotten before `act` runs, and the three
// lists must then match completely and in order, so an empty list means that nothing may happen.
struct Flow
{
    const char *name;
    std::function<void(Device &)> arrange;
    std::function<void(Device &)> act;
    QStringList signalsSeen;
    QStringList log;
    QList<Call> calls;
};

void connectOnce(Device &device)
{
    device.controller->connectWifi();
}

void connectError(Device &device, const char *exitCode)
{
    device.sim("connect.exit", exitCode);
}

void staticAddresses(Device &device, const QString &optionalDns)
{
    device.settings.setUseDHCP(0);
    device.settings.setIpAddr("10.0.0.5");
    device.settings.setNetmask("255.255.255.0");
    device.settings.setStdGateway("10.0.0.1");
    device.settings.setFavoredDns("10.0.0.2");
    device.settings.setOptionalDns(optionalDns);
    device.settings.saveNetworkSettings();
}

// The configured signal comes while isWifiConnected() still says false; the change is announced
// after it. A slot for the configured signal therefore must not rely on that state.
const QStringList kConnected{"established", "configured(connected=0)", "changed(1)"};

const QList<Flow> &flows()
{
    // The scripts run in the order up, connect, configure, ping, and the first failure ends the
    // chain. The cause tells where: 1 up to the connect script, 2 for the configuration, 3 for the
    // connection test. Built once and never changed, so connectionFlows() can refer to its rows by
    // index.
    static const QList<Flow> table{
        {"already connected: no script",
         [](Device &d) { QVERIFY(d.connectFirst()); }, connectOnce,
         {"established", "configured(connected=1)"},
         {"WARN " + connecting("Connection already established")},
         {}},
        {"lower-case encryption is unknown",
         [](Device &d) { d.store("Werkstatt", "wpa", "werkstatt2024"); }, connectOnce,
         {"error(1)"},
         {"FAIL " + connecting("Unknown wifi encryption type: wpa")},
         {up()}},
        {"connect exit 1",
         [](Device &d) { connectError(d, "1"); }, connectOnce,
         {"error(1)"},
         {"FAIL " + connecting("Error establishing connection: Invalid arguments")},
         {up(), connectTo()}},
        {"connect exit 2",
         [](Device &d) { connectError(d, "2"); }, connectOnce,
         {"error(1)"},
         {"FAIL " + connecting("Error establishing connection: Empty passphrase")},
         {up(), connectTo()}},
        {"passphrase too short",
         [](Device &d) { d.store("Werkstatt", "WPA2", "kurz"); }, connectOnce,
         {"error(1)"},
         {"FAIL " + connecting("Error establishing connection: Invalid passphrase (maybe too short)")},
         {up(), connectTo("Werkstatt", "kurz")}},
        {"wrong passphrase",
         [](Device &d) { d.store("Werkstatt", "WPA", "werkstatt2025"); }, connectOnce,
         {"error(1)"},
         {"FAIL " + connecting("Error establishing connection: Wrong passphrase")},
         {up(), connectTo("Werkstatt", "werkstatt2025")}},
        {"connect exit 5",
         [](Device &d) { connectError(d, "5"); }, connectOnce,
         {"error(1)"},
         {"FAIL " + connecting("Error establishing connection. Code: 5")},
         {up(), connectTo()}},
        {"DHCP",
         [](Device &) {}, connectOnce,
         kConnected,
         {"OKAY " + connecting("Success")},
         {up(), connectTo(), dhcp()}},
        {"static, no optional DNS",
         [](Device &d) { staticAddresses(d, "0.0.0.0"); },
         connectOnce, kConnected, {"OKAY " + connecting("Success")},
         {up(), connectTo(), {"wifi_control.sh", "mlan0", "10.0.0.5", "255.255.255.0", "10.0.0.1", "10.0.0.2"}}},
        {"static, empty optional DNS",
         [](Device &d) { staticAddresses(d, ""); },
         connectOnce, kConnected, {"OKAY " + connecting("Success")},
         {up(), connectTo(), {"wifi_control.sh", "mlan0", "10.0.0.5", "255.255.255.0", "10.0.0.1", "10.0.0.2", ""}}},
        {"DHCP fails",
         [](Device &d) { d.sim("dhcp", "fail\n"); }, connectOnce,
         {"established", "error(2)"},
         {"FAIL " + connecting("Error configuring connection. Return code: 2")},
         {up(), connectTo(), dhcp()}},
        {"DHCP hangs: killed once",
         [](Device &d) { d.sim("dhcp", "hang\n"); }, connectOnce,
         {"established", "error(2)"},
         {"FAIL " + connecting("Timout configuring connection. Maybe wrong passphrase")},
         {up(), connectTo(), dhcp()}},
        {"two tests back to back",
         [](Device &d) {
             // Each configuration takes 4 s of its 6: a timer of the first
             // that outlived it would end the second.
             d.controller->setTimeouts({10000, 6000, 5000});
             d.sim("configure.delay", "4");
         },
         [](Device &d) {
             d.controller->connectWifi(true);
             // The second test has to start after the first configuration has ended, but before
             // its limit of 6 s would have run out.
             QVERIFY(QTest::qWaitFor([&] { return d.controller->isWifiConnected(); }, 20000));
             d.controller->disableWifi();
             // Follows the switch-off without waiting; the expected calls show that disconnect and
             // down still run before the new up.
             d.controller->connectWifi(true);
         },
         kConnected + QStringList{"changed(0)"} + kConnected,
         {},
         {up(), connectTo(), dhcp(), disconnect(), down(), up(), connectTo(), dhcp()}},
        {"server answers",
         [](Device &) {}, testWhenConfigured,
         kConnected + QStringList{"testOk"},
         {"OKAY " + testing("Success")},
         {up(), connectTo(), dhcp(), ping()}},
        {"server does not answer",
         [](Device &d) { d.sim("reachable", ""); }, testWhenConfigured,
         kConnected + QStringList{"error(3)"},
         {"FAIL " + testing("No response from server. Return code: 1")},
         {up(), connectTo(), dhcp(), ping()}},
        {"server setting that is no host name: nothing runs",
         [](Device &d) { d.settings.setSftpServer("-f 127.0.0.1"); }, testWhenConfigured,
         {"established", "configured(connected=0)", "error(3)", "changed(1)"},
         {"FAIL " + testing("Error running test script. Return code: 0")},
         {up(), connectTo(), dhcp()}},
        {"interface does not come up: the script is killed",
         [](Device &d) {
             // The three limits are for the short calls such as up and down, for the configuration
             // and for the connection test. Here the first, 1.5 s, runs out long before the
             // script's 10 s.
             d.controller->setTimeouts({1500, 5000, 5000});
             d.sim("up.delay", "10");
         },
         connectOnce,
         {"error(1)"},
         {"FAIL " + connecting("Error running Wifi controller script. Return code: 1"),
          "FAIL " + connecting("Unable to start Wifi controller. Error code: 9")},
         {up()}},
        {"switched off twice at once: one change, one switch-off",
         [](Device &d) { QVERIFY(d.connectFirst()); },
         [](Device &d) {
             d.controller->disableWifi();
             // The device already counts as not connected, so the second call adds neither a
             // signal nor another pair of scripts.
             d.controller->disableWifi();
         },
         {"changed(0)"},
         {},
         {disconnect(), down()}},
    };
    return table;
}

} // namespace

class TestVyx5NetworkController : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the tests, so no script is started outside the
    // private network.
    void initTestCase() { QVERIFY2(g_networkError.empty(), g_networkError.c_str()); }

    void connectionFlows_data()
    {
        // The column holds an index because a Flow contains functions and lists; the row's name
        // still comes from the table.
        QTest::addColumn<int>("flow");
        for (int i = 0; i < flows().size(); ++i)
            QTest::newRow(flows().at(i).name) << i;
    }

    void connectionFlows()
    {
        QFETCH(int, flow);
        const Flow &f = flows().at(flow);
        Device device;
        f.arrange(device);
        // A QVERIFY inside `arrange` leaves only that function, so its failure has to be looked up
        // here.
        if (QTest::currentTestFailed())
            return;
        device.forget();
        f.act(device);
        QVERIFY2(device.waitForSignals(f.signalsSeen.size()), qPrintable(device.signalsSeen.join(' ')));
        // The scripts of a switch-off run on after the signal that announces it, so the signals
        // alone do not show that the calls are complete.
        QVERIFY(device.waitForCalls(f.calls.size()));
        QCOMPARE(device.signalsSeen, f.signalsSeen);
        QVERIFY2(device.log() == f.log, qPrintable(device.log().join('|')));
        QCOMPARE(device.calls(), f.calls);
    }

    // Switching off with scripts that hang (each killed after the query
    // time-out) never holds the event loop, whether the whole WLAN goes off
    // or only the interface (after a scan); a connect meanwhile waits for
    // them, switching off again drops it, switching on cuts them short.
    void hangingSwitchOff_data()
    {
        QTest::addColumn<bool>("interfaceOnly");
        // 0 connects while the scripts hang, 1 does so and then switches off again, 2 switches the
        // interface on.
        QTest::addColumn<int>("act");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::addColumn<QList<Call>>("calls");

        QTest::newRow("connect waits") << false << 0 << QStringList{"changed(0)"} + kConnected
                                       << QList<Call>{::disconnect(), down(), up(), connectTo(), dhcp()};
        QTest::newRow("switched off again: no connect")
            << false << 1 << QStringList{"changed(0)"} << QList<Call>{::disconnect(), down()};
        // No down in the list: switching on ends the hanging disconnect and drops the step that
        // would have followed it.
        QTest::newRow("switched on: cut short")
            << false << 2 << QStringList{"changed(0)"} << QList<Call>{::disconnect(), up()};
        QTest::newRow("interface: connect waits")
            << true << 0 << QStringList{"changed(0)"} + kConnected << QList<Call>{down(), up(), connectTo(), dhcp()};
        // The association is dropped too, after the interface's switch-off.
        QTest::newRow("interface, then switched off: no connect")
            << true << 1 << QStringList{"changed(0)"} << QList<Call>{down(), ::disconnect(), down()};
        QTest::newRow("interface, switched on: cut short")
            << true << 2 << QStringList{"changed(0)"} << QList<Call>{down(), up()};
    }

    void hangingSwitchOff()
    {
        QFETCH(bool, interfaceOnly);
        QFETCH(int, act);
        QFETCH(QStringList, signalsSeen);
        QFETCH(QList<Call>, calls);
        const int limitMs = 3000;
        Device device;
        device.controller->setTimeouts({limitMs, 5000, 5000});
        QVERIFY(device.connectFirst());
        device.sim("disconnect.delay", "30");
        device.sim("down.delay", "30");

        // Only the calls that must not wait are measured: switching on, and
        // the connect that follows the switch-off, wait for their up script
        // by design.
        vyx::test::LatencyProbe probe;
        probe.start();
        if (interfaceOnly)
            QVERIFY(device.controller->disableWifiInterface());
        else
            device.controller->disableWifi();
        // The state changes at once, although the first script has only just been started.
        QVERIFY(!device.controller->isWifiConnected());
        if (act != 2)
            device.controller->connectWifi();
        // Acting on once the first script hangs.
        QVERIFY(device.waitForCalls(1));
        if (act == 1) {
            // This drops the connect requested above, so no up may follow in the calls.
            device.controller->disableWifi();
            // Gives the probe time to notice if the second switch-off held the event loop.
            QTest::qWait(200);
        }
        probe.stop();
        if (act == 2)
            QVERIFY(device.controller->enableWifiInterface());
        // Checked before the signals, since the calls include the later steps that run only after
        // the hanging ones were killed.
        QVERIFY(device.waitForCalls(calls.size()));
        QVERIFY(device.waitForSignals(signalsSeen.size()));
        QTest::qWait(act == 1 ? 2000 : 0); // the time a wrongly kept connect would take to show
        QCOMPARE(device.signalsSeen, signalsSeen);
        QCOMPARE(device.calls(), calls);
        // Waiting for a hanging script would hold the thread for its limit.
        QVERIFY2(probe.worstStallMs() < limitMs / 2,
                 qPrintable(QString("event loop held %1 ms").arg(probe.worstStallMs())));
    }

    // Each step of a switch-off is killed at its limit after its own start,
    // never before, and starting the switch-off again while a step hangs
    // leaves that step's limit as it was. `againAt`: when the last step is
    // started again, in percent of the limit after the first step's start.
    void switchOffStepLimits_data()
    {
        QTest::addColumn<QStringList>("hanging");
        // Percentages of the limit: 30, 60 and 90 mean 1200, 2400 and 3600 ms after the start.
        QTest::addColumn<QList<int>>("againAt");
        QTest::newRow("one step") << QStringList{"disconnect"} << QList<int>();
        QTest::newRow("started again while it hangs") << QStringList{"disconnect"} << QList<int>{30, 60, 90};
    }

    void switchOffStepLimits()
    {
        QFETCH(QStringList, hanging);
        QFETCH(QList<int>, againAt);
        const int limitMs = kLimitMs;
        Device device;
        QList<QStringList> steps;
        for (const QString &step : hanging) {
            device.sim(step.toStdString() + ".delay", "30");
            steps << QStringList{QString::fromStdString(device.root.file("/etc/wifi_control.sh")), "mlan0", step};
        }
        vyx::test::ThreadClock clock;
        // Two measures of the same end: the wall time shows that the step was not killed early,
        // the net time leaves out delays of this thread and shows that it was not killed late.
        std::optional<qint64> doneMs, doneNetMs;
        ScriptSequence sequence([&] {
            doneMs = clock.wallMs();
            doneNetMs = clock.netMs();
        });
        startJustPastASecond();
        // Started just before the sequence, so the measured time cannot be shorter than the time
        // the step really had.
        clock.start();
        sequence.start(steps, limitMs);
        for (int percent : againAt) {
            QVERIFY(QTest::qWaitFor([&] { return clock.wallMs() >= limitMs * percent / 100; }, 60000));
            // The step must still be hanging at this point, otherwise the next start would begin a
            // new one and prove nothing.
            QVERIFY(!doneMs);
            // If this began the limit anew, the start at 3600 ms would move the end to 7600 ms,
            // far beyond the 5000 ms allowed below.
            sequence.start({steps.last()}, limitMs);
        }
        QVERIFY(QTest::qWaitFor([&] { return doneMs.has_value(); }, steps.size() * limitMs + 10000));
        const int sum = steps.size() * limitMs;
        QVERIFY2(*doneMs >= sum, qPrintable(QString("ended after %1 ms").arg(*doneMs)));
        // Late by the thread's own delays at most, never by a limit begun anew.
        QVERIFY2(*doneNetMs < sum + limitMs / 4, qPrintable(QString("ended after %1 ms net").arg(*doneNetMs)));
    }

    // The same for the configuration's and the connection test's limits.
    void configurationAndTestLimits_data()
    {
        QTest::addColumn<bool>("configuration");
        QTest::newRow("configuration") << true;
        QTest::newRow("connection test") << false;
    }

    void configurationAndTestLimits()
    {
        QFETCH(bool, configuration);
        const int limitMs = kLimitMs;
        Device device;
        // Both limits under test get the same length, so one set of checks serves both rows; the
        // first stays long enough not to interfere.
        device.controller->setTimeouts({10000, limitMs, limitMs});
        vyx::test::ThreadClock clock;
        std::optional<qint64> killedMs, killedNetMs;
        // Only this cause counts as the kill, so an error from an earlier stage cannot be mistaken
        // for it and the wait below fails instead.
        const int killed = configuration ? Vyx5NetworkController::ConfigurationFailed
                                         : Vyx5NetworkController::ServerAccessFailed;
        QObject::connect(device.controller.get(), &Vyx5NetworkController::connectionError, [&](int cause) {
            // Keeps the time of the first report, even if the same error came again.
            if (cause == killed && !killedMs) {
                killedMs = clock.wallMs();
                killedNetMs = clock.netMs();
            }
        });
        if (configuration) {
            device.sim("dhcp", "hang\n");
            // The configuration starts right after this signal.
            QObject::connect(device.controller.get(), &Vyx5NetworkController::connectionEstablished, [&] {
                // The sleep runs inside the signal and so holds the controller back: the
                // configuration, and with it the limit, begins only after the clock has started.
                startJustPastASecond();
                clock.start();
            });
            device.controller->connectWifi();
        } else {
            // The test needs an existing connection. Connecting first also keeps the time this
            // takes out of the measurement.
            QVERIFY(device.connectFirst());
            device.sim("ping.delay", "30");
            startJustPastASecond();
            clock.start();
            device.controller->testConnection();
        }
        QVERIFY(QTest::qWaitFor([&] { return killedMs.has_value(); }, limitMs + 20000));
        QVERIFY2(*killedMs >= limitMs, qPrintable(QString("ended after %1 ms").arg(*killedMs)));
        QVERIFY2(*killedNetMs < limitMs + limitMs / 4, qPrintable(QString("ended after %1 ms net").arg(*killedNetMs)));
    }

    // Settings that incomplete reach only the log.
    void missingSettings()
    {
        Device device;
        device.store("Werkstatt", "WPA2", "");
        device.forget();
        device.controller->connectWifi();
        // There is no signal to wait for, so a fixed time has to show that none comes.
        QTest::qWait(300);
        QCOMPARE(device.signalsSeen, QStringList());
        QCOMPARE(device.log(), QStringList{"FAIL " + connecting("Settings: missing password")});
        QCOMPARE(device.calls(), QList<Call>());
    }

    // SSIDs and passphrases reach the connect script as they are.
    void hostileTexts()
    {
        // Contains what a shell or an option parser would treat specially: a leading dash, quotes,
        // command substitution, a line break, a backslash escape and a character outside ASCII.
        // Each must arrive as part of one word.
        const QByteArray ssid = "-x 'a\"b $(touch pwned) `id`\n\\x41 \xc3\xbc;|&";
        const QByteArray passphrase = "--help $HOME '\" \t*?";
        Device device;
        device.store(QString::fromUtf8(ssid), "WPA2", QString::fromUtf8(passphrase));
        device.forget();
        device.controller->connectWifi();
        QVERIFY(device.waitForSignals(1));
        // No simulated network has this name, so the connect fails; what matters is the arguments
        // it was called with.
        QCOMPARE(device.signalsSeen, QStringList{"error(1)"});
        QCOMPARE(device.calls(), (QList<Call>{up(), connectTo(ssid, passphrase)}));
        // A shell that evaluated the SSID would have created this file in the working directory.
        QVERIFY(!QFile::exists("pwned"));
    }

    void status()
    {
        Device device;
        device.sim("mac", "00:50:43:12:34:56\n");
        // The line break that ends the script's answer is not part of the address.
        QCOMPARE(device.controller->getMacAddress(), QStringLiteral("00:50:43:12:34:56"));
        QCOMPARE(device.controller->getCurrentIP(), QString());
        QVERIFY(!device.controller->isWifiInterfaceUp());
        QVERIFY(device.connectFirst());
        // The address that the simulated DHCP server hands out; before the connection the text was
        // empty.
        QCOMPARE(device.controller->getCurrentIP(), QStringLiteral("192.168.10.23"));
        QVERIFY(device.controller->isWifiInterfaceUp());
    }

    void scans_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Tells which signal must come: the updated list or the scan error.
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QStringList>("ssids");
        QTest::addColumn<QString>("logLine");

        // The additional element inside the access point has to be skipped without disturbing the
        // known ones.
        const QByteArray werkstatt = "<access_point><ssid>Werkstatt</ssid><channel>6</channel><enc>WPA2</enc>"
                                     "<signal>-41</signal><extra>x</extra></access_point>";
        QTest::newRow("no access point") << QByteArray("<list><other/></list>") << true << QStringList()
                                         << "WARN Scanning: No access points found";
        QTest::newRow("summary") << "<list>" + werkstatt + "</list>" << true << QStringList{"Werkstatt"}
                                 << "OKAY Scanning: Found the following access points: \n  SSID: 'Werkstatt' "
                                    "Channel: 6 Encryption: WPA2 Signal: -41";
        // Error 4 is Qt's code for a document that ends too early. The complete access point in
        // front of the cut stays in the model, the half one does not enter it.
        QTest::newRow("cut inside an element")
            << "<list>" + werkstatt + "<access_point><ssid>Lag" << false << QStringList{"Werkstatt"}
            << "FAIL Scanning: XmlReader parser encountered error 4";
        // Error 1 is Qt's code for an unexpected element, here a child where only text may stand.
        QTest::newRow("child element in ssid")
            << QByteArray("<list><access_point><ssid><b>x</b></ssid></access_point></list>") << false
            << QStringList() << "FAIL Scanning: XmlReader parser encountered error 1";
        // \x with two hexadecimal digits stands for one byte, so two of them form the é. With
        // other letters only the backslash is lost, and a sequence cut by the end of the text
        // stays as it is.
        QTest::newRow("escapes")
            << QByteArray("<l><access_point><ssid>Caf\\xc3\\xA9</ssid></access_point>"
                          "<access_point><ssid>a\\xZZ</ssid></access_point>"
                          "<access_point><ssid>\\x2</ssid></access_point>"
                          "<access_point><ssid>end\\</ssid></access_point></l>")
            << true << QStringList{QString::fromUtf8("Caf\xc3\xa9"), "axZZ", "\\x2", "end\\"}
            << "OKAY Scanning: Found the following access points: ";
    }

    void scans()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, updated);
        QFETCH(QStringList, ssids);
        QFETCH(QString, logLine);
        Device device;
        device.sim("access_points.xml", xml);
        // The scan needs the interface up, which is why an up call comes before the scan script in
        // the expected calls.
        device.controller->enableWifiInterface();
        device.controller->scanForAccessPoints();
        QVERIFY(device.waitForSignals(1));
        QCOMPARE(device.signalsSeen, QStringList{updated ? "listUpdated" : "scanError"});
        QStringList seen;
        for (int row = 0; row < device.model.rowCount(); ++row)
            seen << device.model.get(row, "ssid");
        QCOMPARE(seen, ssids);
        const QString log = QString::fromLocal8Bit(QByteArray::fromStdString(vyx::test::readFile(device.root.file(kLog))));
        // Searched for and not compared, because the summary goes on with a line for each access
        // point.
        QVERIFY2(log.contains(logLine), qPrintable(log));
        QCOMPARE(device.calls(), (QList<Call>{up(), {"wifi_getListOfAccessPoints.sh", "mlan0"}}));
    }

    // Only a scan that ends well replaces the list.
    void failedScansKeepTheList_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("exit 1") << "scan.exit" << "FAIL Scanning: Access point scanning returned with error. Invalid arguments";
        QTest::newRow("interface down") << "down"
                                        << "FAIL Scanning: Access point scanning returned with error. WIFI Interface is down";
    }

    void failedScansKeepTheList()
    {
        QFETCH(QString, setup);
        QFETCH(QString, logLine);
        Device device;
        // A first scan that succeeds, so that the model has one row which the failed scan could
        // lose.
        device.sim("access_points.xml", "<l><access_point><ssid>Werkstatt</ssid><enc>WPA2</enc></access_point></l>");
        device.controller->enableWifiInterface();
        device.controller->scanForAccessPoints();
        QVERIFY(device.waitForSignals(1));
        // Clears the records but not the model, whose row is checked at the end.
        device.forget();
        if (setup == "down") {
            // The device never connected, so this switch-off sends no change signal and the scan
            // error stays the only one.
            device.controller->disableWifiInterface();
            // The switch-off runs its scripts meanwhile: the scan comes
            // once the interface is down.
            QVERIFY(QTest::qWaitFor(
                [&] { return vyx::test::readFile(device.root.file("/wlansim/state/interface")) == "down"; }, 20000));
        } else
            device.sim("scan.exit", "1");
        device.controller->scanForAccessPoints();
        QVERIFY(device.waitForSignals(1));
        QCOMPARE(device.signalsSeen, QStringList{"scanError"});
        QCOMPARE(device.model.rowCount(), 1);
        QCOMPARE(device.log(), QStringList{logLine});
    }

    // A cancelled scan is logged as such; without a scan nothing is.
    void abortedScan()
    {
        Device device;
        device.controller->abortScanForAccessPoints();
        QCOMPARE(device.log(), QStringList());
        // The script would run for 10 s, so it is certainly still busy when the scan is cancelled
        // after 200 ms.
        device.sim("scan.delay", "10");
        device.controller->enableWifiInterface();
        device.controller->scanForAccessPoints();
        QTest::qWait(200);
        device.controller->abortScanForAccessPoints();
        QVERIFY(device.waitForSignals(1));
        // Checked with contains, since the killed script may leave further lines and signals
        // beside these.
        QVERIFY(device.log().contains("OKAY Scanning: Access point scanning aborted"));
        QVERIFY(device.signalsSeen.contains("scanError"));
    }

    void accessPointModel()
    {
        Vyx5AccessPointModel model;
        QCOMPARE(model.columnCount(), 4);
        model.append({"Werkstatt", "6", "WPA2", "-41"});
        // Qt's roles for own data start at 256, so this is the third of them, matching the third
        // value of a row.
        QCOMPARE(model.roleNames().value(258), QByteArray("encryption"));
        QCOMPARE(model.get(0, "encryption"), QStringLiteral("WPA2"));
        QCOMPARE(model.get(0, "signal"), QStringLiteral("-41"));
        // Role names are compared with their case; an unknown one gives no text.
        QCOMPARE(model.get(0, "Encryption"), QString());
        // QCOMPARE treats an empty and a null text as equal, so the null is checked separately.
        QVERIFY(model.get(0, "Encryption").isNull());
        // A row behind the last one gives an empty text instead of an invalid access.
        QCOMPARE(model.get(1, "ssid"), QString());
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // Debian's ping in the private network, against loopback.
    void realPing()
    {
        const QString realPing = QStandardPaths::findExecutable("ping");
        if (realPing.isEmpty())
            QSKIP("ping is not installed (iputils-ping)");
        Device device;
        // With the original PATH the controller starts the system's ping, while the WLAN scripts
        // remain those of the root.
        qputenv("PATH", device.path);
        // ping keeps asking until its 2 s deadline.
        device.controller->setTimeouts({10000, 5000, 10000});
        // Loopback is all there is in the private network, so it is the only host that can answer.
        device.settings.setSftpServer("127.0.0.1");
        testWhenConfigured(device);
        // The three signals of a connection and the result of the test.
        QVERIFY(device.waitForSignals(4));
        QCOMPARE(device.signalsSeen, kConnected + QStringList{"testOk"});
    }
};

// Needs an event loop but no display, as the controller works without a view.
QTEST_GUILESS_MAIN(TestVyx5NetworkController)
#include "test_vyx5networkcontroller.moc"
