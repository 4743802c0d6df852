// The simulator core on its own thread against an in-process broker, with a
// raw client playing the GUI program: every role's answers, the update role's
// three boots, the fault modes and the refusal of bad commands.

#include "devsimfixture.h"

#include "eventlog.h"
#include "msgcatalogue.h"
#include "quorixpeer.h"

#include <QRegularExpression>
#include <QTest>

#include <zlib.h>

#include <cmath>
#include <cstring>

using devsim::DevSimOptions;
using devsimtest::DevSimBench;
using quorixtest::Frame;
using quorixtest::RawClient;

namespace {

using Pair = std::pair<uint32_t, uint32_t>;

// Copies a record as it lies in memory, so a comparison with a payload covers its padding and byte
// order too. T has to be trivially copyable.
template<typename T>
std::vector<uint8_t> bytes(const T &record)
{
    std::vector<uint8_t> out(sizeof record);
    std::memcpy(out.data(), &record, sizeof record);
    return out;
}

// Copies at most four bytes over a zero, so a shorter payload is read without running past its
// end. An empty one gives 0, which is why brief() prints "-" for it instead.
uint32_t word(const Frame &f)
{
    uint32_t v = 0;
    std::memcpy(&v, f.payload.data(), std::min<size_t>(4, f.payload.size()));
    return v;
}

// Limits the simulator to the named roles, so that no other role's sends mix into the sequences a
// test compares.
DevSimOptions roles(const QStringList &names)
{
    DevSimOptions options;
    options.roles = names;
    return options;
}

// A message the GUI program receives, as "APP/MSG:WORD" (WORD: the first
// payload word, or "-" without payload), for comparing sequences.
QString brief(const Frame &f)
{
    return QString("%1/%2:%3").arg(f.header.appId).arg(f.header.msgId)
        .arg(f.payload.empty() ? QString("-") : QString::number(word(f)));
}

// The other fields stay zero. In the tests below source 1 is an update from USB and 2 one over
// WLAN.
SC_Update_t updateRequest(uint32_t source)
{
    SC_Update_t r{};
    r.source = source;
    return r;
}

} // namespace

// Each slot except the event log's builds its own bench, so no state, fault or file passes from
// one to the next. A slot with a _data partner runs once per row, again with a fresh bench for the
// row.
class TestDevSim : public QObject
{
    Q_OBJECT

private slots:
    void systemControl();
    void rebootTriggers_data();
    void rebootTriggers();
    void updateVersionsAfterInitOnly();
    void updateThreeBoots_data();
    void updateThreeBoots();
    void updateFailures_data();
    void updateFailures();
    void updateSecondRequestRefused();
    void battery();
    void inclinometer();
    void inclinometerCalibratedAtStart();
    void videoWriter();
    void wlan();
    void faultModes();
    void faultDelayKeepsOrder();
    void shortPayloadNotHandedOn();
    void badCommands_data();
    void badCommands();
    void eventLogBoundsAndChecksum();

private:
    // A GUI client subscribed to `pairs`.
    std::unique_ptr<RawClient> gui(DevSimBench &bench, const std::vector<Pair> &pairs);
    // The next `count` frames; fails the test on a time-out.
    QStringList next(RawClient &client, int count);
    // Frames until one equal to `last` (included), at most `limit`.
    QStringList until(RawClient &client, const QString &last, int limit = 40);
};

// The sync follows the subscription so that it is in force before the test triggers an answer; a
// frame sent earlier would not reach this client.
std::unique_ptr<RawClient> TestDevSim::gui(DevSimBench &bench, const std::vector<Pair> &pairs)
{
    auto client = std::make_unique<RawClient>(bench.socket(), "gui");
    client->subscribe(pairs);
    client->sync();
    return client;
}

// The 3000 ms hold for each frame, not for the whole list. A time-out gives a shorter list, so the
// caller's comparison fails. Frames beyond `count` stay queued, and a test that needs silence
// afterwards has to check for it with receive().
QStringList TestDevSim::next(RawClient &client, int count)
{
    QStringList out;
    while (out.size() < count) {
        const auto f = client.receive(3000);
        if (!f)
            break;
        out << brief(*f);
    }
    return out;
}

// The result keeps the frames before `last`, so a surplus one shows up in the comparison as well
// as a missing one. On a time-out or at the limit the list ends without `last`.
QStringList TestDevSim::until(RawClient &client, const QString &last, int limit)
{
    QStringList out;
    while (out.size() < limit && (out.isEmpty() || out.back() != last)) {
        const auto f = client.receive(3000);
        if (!f)
            break;
        out << brief(*f);
    }
    return out;
}

void TestDevSim::systemControl()
{
    DevSimBench bench(roles({"sc"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{32, 1}, {32, 37}});
    // 49/1 makes the sc role send its state, which is 3 after power-on.
    client->send(49, 1, {});
    QCOMPARE(next(*client, 1), QStringList{"32/1:3"});
    // A 1 in 32/20 turns the state to 6 and a 0 turns it back to 3; 49/3 then brings 5.
    client->send(32, 20, bytes(uint32_t(1)));
    client->send(32, 20, bytes(uint32_t(0)));
    client->send(49, 3, {});
    QCOMPARE(next(*client, 3), (QStringList{"32/1:6", "32/1:3", "32/1:5"}));
    QCOMPARE(bench.sim().command("activity"), QString("OK"));
    QCOMPARE(bench.sim().command("state 4"), QString("OK"));
    client->send(49, 1, {});
    // "activity" gives 4 and then 3, the state from before the 5 of 49/3. "state 4" sends the new
    // 4, and 49/1 has it sent once more.
    QCOMPARE(next(*client, 4), (QStringList{"32/1:4", "32/1:3", "32/1:4", "32/1:4"}));
    QCOMPARE(bench.sim().command("critical 32 2"), QString("OK"));
    const auto critical = client->receive(3000);
    QVERIFY(critical);
    // Compares the whole payload, because brief() would show just the first of its two words.
    QCOMPARE(critical->payload, bytes(SC_CriticalError_t{32, 2}));

    // Brightness, date and time are kept, not applied.
    client->send(32, 2, {80});
    client->send(32, 4, bytes(SC_SetDate_t{2024, 5, 6}));
    client->send(32, 5, bytes(SC_SetTime_t{7, 8, 9}));
    // The log gives a received message as pair, size and bytes in hex, so 7, 8, 9 appear as "3
    // 070809". The time is the last of the three sends, so once it is in, brightness and date have
    // been taken as well and the status can be read.
    QVERIFY(!bench.sim().waitFor("in 32/5 3 070809", 3000).isEmpty());
    QVERIFY(bench.sim().command("status").contains("sc: state=4 brightness=80 date=2024-05-06 time=07:08:09"));
}

void TestDevSim::rebootTriggers_data()
{
    QTest::addColumn<uint32_t>("app");
    QTest::addColumn<uint32_t>("msg");
    QTest::newRow("GUI reboot") << 49u << 7u;
    QTest::newRow("restart") << 32u << 6u;
    QTest::newRow("update daemon's reboot") << 32u << 19u;
}

// Three different messages must lead to the same reboot. State and battery level are first moved
// away from their power-on values, as the reset could not be seen otherwise.
void TestDevSim::rebootTriggers()
{
    QFETCH(uint32_t, app);
    QFETCH(uint32_t, msg);
    DevSimBench bench(roles({"sc", "battery"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{32, 1}});
    QCOMPARE(bench.sim().command("state 4"), QString("OK"));
    QCOMPARE(bench.sim().command("battery level=20"), QString("OK"));
    QCOMPARE(next(*client, 1), QStringList{"32/1:4"});
    // Taken before the send, so that waitFor() considers just the events from here on.
    const quint64 mark = bench.sim().nextSequence();
    client->send(app, msg, {});
    // State 7 goes out ahead of the reboot; the note awaited next tells that the roles have been
    // reset and can be asked again.
    QCOMPARE(next(*client, 1), QStringList{"32/1:7"});
    QVERIFY(!bench.sim().waitFor("note reboot", 3000, mark).isEmpty());
    // Every role is back at its power-on state.
    client->send(49, 1, {});
    // 3 instead of the 4 set above, and below a level of 80 instead of 20.
    QCOMPARE(next(*client, 1), QStringList{"32/1:3"});
    QVERIFY(bench.sim().command("status").contains("level=80"));
}

// Before 49/1 the update role drops what it receives; afterwards one 32/16 is answered with device
// ID, software version and hardware version, in that order.
void TestDevSim::updateVersionsAfterInitOnly()
{
    DevSimBench bench(roles({"update"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{32, 7}, {32, 8}, {32, 9}, {32, 39}});
    client->send(32, 16, {});
    client->send(49, 8, {});
    client->sync();
    // Seeing the later message arrive proves that both requests reached the simulator, so the
    // silence checked next means they were ignored and not that they were late.
    QVERIFY(!bench.sim().waitFor("in 49/8 0", 3000).isEmpty());
    QVERIFY(!client->receive(300));

    client->send(32, 17, bytes(SC_HwVersion_t{3, 1}));  // before (49,1): lost
    client->send(49, 1, {});
    // Sent after 49/1, so this ID is kept and comes back in the answer as 77.
    client->send(32, 18, bytes(SC_DeviceID_t{77}));
    client->send(32, 16, {});
    std::vector<Frame> frames;
    for (int i = 0; i < 3; ++i) {
        auto f = client->receive(3000);
        QVERIFY(f);
        QCOMPARE(f->header.sender, QUORIX_SENDER_UPDATER);
        frames.push_back(*f);
    }
    QCOMPARE(frames[0].header.msgId, MSG_ID_SC_DEVICE_ID);
    QCOMPARE(frames[0].payload, bytes(SC_DeviceID_t{77}));
    QCOMPARE(frames[1].header.msgId, MSG_ID_SC_SW_VERSION);
    QCOMPARE(frames[1].payload, bytes(SC_SwVersion_t{1, 2, 3, {0, 0}, 4}));
    QCOMPARE(frames[2].header.msgId, MSG_ID_SC_HW_VERSION);
    // Still the simulator's own 2.5: the 3.1 sent before 49/1 left no trace.
    QCOMPARE(frames[2].payload, bytes(SC_HwVersion_t{2, 5}));

    QCOMPARE(bench.sim().command("update versions sw=9.8.7.6 hw=1.0 id=-1"), QString("OK"));
    client->send(32, 16, {});
    // First words as unsigned numbers. The ID -1 reads as 4294967295. Versions start with two
    // 16-bit fields, the low one first, so 9.8 gives 8 * 65536 + 9 = 524297 and 1.0 gives 1.
    QCOMPARE(next(*client, 3), (QStringList{"32/9:4294967295", "32/7:524297", "32/8:1"}));
    QCOMPARE(bench.sim().command("update result 2"), QString("OK"));
    client->send(49, 8, {});
    client->send(49, 9, {});
    client->send(49, 8, {});
    // 49/8 asks for the result and 49/9 clears it, so the second question is answered with 0.
    QCOMPARE(next(*client, 2), (QStringList{"32/39:2", "32/39:0"}));
}

// An update spans two reboots, each asked for by 32/19, and its result is reported in the third
// boot. The source shows in the first 32/38, 2 for USB and 1 for WLAN. A rollback differs by an
// extra 32/38:5 in the second boot and by result 2 instead of 1.
void TestDevSim::updateThreeBoots_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<uint32_t>("source");
    QTest::addColumn<QStringList>("firstBoot");
    QTest::addColumn<QStringList>("secondBoot");
    QTest::addColumn<QString>("result");
    QTest::newRow("ok from USB") << "ok" << 1u
                                 << QStringList{"32/38:2", "32/20:1", "32/38:3", "32/38:6", "32/19:-"}
                                 << QStringList{"32/20:1", "32/38:4", "32/38:6", "32/19:-"} << "32/39:1";
    QTest::newRow("ok over WLAN") << "ok" << 2u
                                  << QStringList{"32/38:1", "32/20:1", "32/38:3", "32/38:6", "32/19:-"}
                                  << QStringList{"32/20:1", "32/38:4", "32/38:6", "32/19:-"} << "32/39:1";
    QTest::newRow("rollback") << "rollback" << 1u
                              << QStringList{"32/38:2", "32/20:1", "32/38:3", "32/38:6", "32/19:-"}
                              << QStringList{"32/20:1", "32/38:4", "32/38:5", "32/38:6", "32/19:-"} << "32/39:2";
}

void TestDevSim::updateThreeBoots()
{
    QFETCH(QString, outcome);
    QFETCH(uint32_t, source);
    QFETCH(QStringList, firstBoot);
    QFETCH(QStringList, secondBoot);
    QFETCH(QString, result);
    DevSimBench bench(roles({"sc", "update"}));
    QVERIFY(bench.ready());
    // The daemon's sends, apart from the system state of the sc role.
    auto daemon = gui(bench, {{32, 19}, {32, 20}, {32, 38}, {32, 39}});
    // A second client keeps the states apart, so that the comparisons do not depend on how the
    // sends of the two roles interleave.
    auto states = gui(bench, {{32, 1}});
    // A step of 0 takes out the waiting between the steps of the update.
    QCOMPARE(bench.sim().command("update outcome=" + outcome + " step=0"), QString("OK"));
    daemon->send(49, 1, {});
    // Reading this answer before the request also takes the 3 out of the queue, so the next list
    // of states starts with 6.
    QCOMPARE(next(*states, 1), QStringList{"32/1:3"});
    daemon->send(32, 34, bytes(updateRequest(source)));
    QCOMPARE(until(*daemon, "32/19:-"), firstBoot);
    // 6 follows from the daemon's 32/20:1 and 7 from its 32/19.
    QCOMPARE(until(*states, "32/1:7"), (QStringList{"32/1:6", "32/1:7"}));

    // The roles came out of the reboot at their power-on state, so 49/1 is needed again. The
    // update goes on from there without a new request.
    daemon->send(49, 1, {});
    QCOMPARE(until(*daemon, "32/19:-"), secondBoot);
    QCOMPARE(until(*states, "32/1:7"), (QStringList{"32/1:3", "32/1:6", "32/1:7"}));

    daemon->send(49, 8, {});    // still before (49,1): ignored
    daemon->send(49, 1, {});
    daemon->send(49, 8, {});
    QCOMPARE(next(*daemon, 1), QStringList{result});
}

// "error:N" ends the update at its check, before 32/20 is sent. "fail:N" ends it after the
// installer's start, so the 32/20:1 has to be taken back with 32/20:0. The code in 32/35 is not
// simply N: error:3 becomes 3 for USB but 4 for WLAN, and fail:6 becomes 1.
void TestDevSim::updateFailures_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<uint32_t>("source");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("check failed, USB") << "error:3" << 1u << QStringList{"32/38:2", "32/35:3"};
    QTest::newRow("check failed, WLAN") << "error:3" << 2u << QStringList{"32/38:1", "32/35:4"};
    QTest::newRow("up to date, WLAN") << "error:2" << 2u << QStringList{"32/38:1", "32/35:2"};
    // What both installer failures send before their error: the same as a good first boot from
    // USB, less the request to reboot.
    const QStringList installer{"32/38:2", "32/20:1", "32/38:3", "32/38:6"};
    QTest::newRow("installer failed, kept") << "fail:4" << 1u << installer + QStringList{"32/35:4", "32/20:0"};
    QTest::newRow("installer failed, general") << "fail:6" << 1u << installer + QStringList{"32/35:1", "32/20:0"};
}

void TestDevSim::updateFailures()
{
    QFETCH(QString, outcome);
    QFETCH(uint32_t, source);
    QFETCH(QStringList, sent);
    DevSimBench bench(roles({"update"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{32, 19}, {32, 20}, {32, 35}, {32, 38}});
    QCOMPARE(bench.sim().command("update outcome=" + outcome + " step=0"), QString("OK"));
    client->send(49, 1, {});
    // 49/20 starts an update just as 32/34 does in the other update tests.
    client->send(49, 20, bytes(updateRequest(source)));
    QCOMPARE(next(*client, sent.size()), sent);
    // The client also listens for 32/19, so the silence shows that a failed update does not ask
    // for a reboot.
    QVERIFY(!client->receive(200));
}

void TestDevSim::updateSecondRequestRefused()
{
    DevSimBench bench(roles({"update"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{32, 38}});
    // A step of 300 ms keeps the first update running while the second request comes in.
    QCOMPARE(bench.sim().command("update outcome=error:3 step=300"), QString("OK"));
    client->send(49, 1, {});
    client->send(32, 34, bytes(updateRequest(1)));
    client->send(32, 34, bytes(updateRequest(1)));
    QVERIFY(!bench.sim().waitFor("note update refused: an update is running", 3000).isEmpty());
    QCOMPARE(next(*client, 1), QStringList{"32/38:2"});
    // Waits longer than one step. A second update would announce itself with another 32/38:2; the
    // error that ends the first goes out as 32/35, which this client has not subscribed to.
    QVERIFY(!client->receive(500));
}

void TestDevSim::battery()
{
    DevSimBench bench(roles({"battery"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{34, 2}});
    QElapsedTimer clock;
    // Started before the command, so the measured time cannot come out shorter than the two
    // periods between three frames, 2 * 100 ms.
    clock.start();
    QCOMPARE(bench.sim().command("battery level=10 charge=1 voltage=11.1 period=100"), QString("OK"));
    for (int i = 0; i < 3; ++i) {
        const auto f = client->receive(3000);
        QVERIFY(f);
        // Level, charge and voltage come from the command; the remaining fields keep the values
        // the role starts with.
        QCOMPARE(f->payload, bytes(Msg_BS_BatteryStatus_t{10, 1, 0, 0, 25.0f, -0.3f, 11.1f, 1500.0f}));
    }
    // One at once, then one per period.
    QVERIFY(clock.elapsed() >= 200);
}

void TestDevSim::inclinometer()
{
    DevSimBench bench(roles({"incl"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{36, 5}, {36, 6}});
    client->send(36, 7, {});
    // Status 9 means not calibrated: the same word stands in the readings until 36/4 has stored an
    // offset.
    QCOMPARE(next(*client, 1), QStringList{"36/6:9"});
    QCOMPARE(bench.sim().command("incl pitch=1.5 roll=-2.25 period=50"), QString("OK"));
    // Starts the readings, which then keep coming at the period of 50 ms set above.
    client->send(36, 2, {});
    auto f = client->receive(3000);
    QVERIFY(f);
    QCOMPARE(f->payload, bytes(Msg_IS_InclinometerData_t{1.5f, -2.25f, 9}));

    // Calibrating takes the current pitch and roll as the new offsets, so 1.5 and -2.25 go to the
    // offsets file and to the log.
    client->send(36, 4, {});
    // The simulator writes the files on its own thread, so neither may be read before this note.
    QVERIFY(!bench.sim().waitFor("note wrote /mnt/sdcard/.vyx5/log/calibrations.log", 3000).isEmpty());
    QCOMPARE(QString::fromStdString(vyx::test::readFile(
                 bench.root().file("/mnt/sdcard/.vyx5/inclinometerservice/production.offsets"))),
             QString("1.500 -2.250\n"));
    const QString log = QString::fromStdString(vyx::test::readFile(bench.root().file("/mnt/sdcard/.vyx5/log/calibrations.log")));
    // The time stamp differs from run to run, so it is checked by its form, and just the role and
    // the two angles by value.
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,IS,1.500,-2.250\n$").match(log).hasMatch(),
             qPrintable(log));
    // Readings relative to the new offset, status calibrated.
    QCOMPARE(bench.sim().command("incl pitch=2 roll=-2.25"), QString("OK"));
    // Pitch 2 - 1.5 = 0.5 and roll -2.25 + 2.25 = 0, now with status 1.
    const auto calibrated = bytes(Msg_IS_InclinometerData_t{0.5f, 0.0f, 1});
    // Readings from before the calibration or the command may still be queued, so up to 20 frames
    // are passed over. The loop stops with the matching frame in `f`; on a time-out `f` is empty,
    // and after 20 misses it holds the wrong one.
    for (int i = 0; i < 20 && (f = client->receive(3000)) && f->payload != calibrated;) {
        ++i;
    }
    QVERIFY(f && f->payload == calibrated);

    // 36/3 stops the readings and 36/7 asks for the status behind them.
    client->send(36, 3, {});
    client->send(36, 7, {});
    QVERIFY(!bench.sim().waitFor("in 36/7 0", 3000).isEmpty());
    QString last;
    // Drains the queue until 300 ms pass in silence. Readings still arriving every 50 ms would
    // keep the loop going, so its end, with the status as the last frame, shows that they have
    // stopped.
    while (const auto g = client->receive(300))
        last = brief(*g);
    QCOMPARE(last, QString("36/6:1"));
}

void TestDevSim::inclinometerCalibratedAtStart()
{
    DevSimOptions options = roles({"incl"});
    DevSimBench bench(options);
    QVERIFY(bench.ready());
    // Written while the role already runs, so the offsets have no effect until it starts again.
    bench.root().write("/mnt/sdcard/.vyx5/inclinometerservice/production.offsets", "0.500 0.250\n");
    // The file is read at power-on: a reboot through the role switch.
    QCOMPARE(bench.sim().command("role incl off"), QString("OK"));
    QCOMPARE(bench.sim().command("role incl on"), QString("OK"));
    QCOMPARE(bench.sim().command("incl pitch=1"), QString("OK"));
    auto client = gui(bench, {{36, 5}});
    client->send(36, 2, {});
    const auto f = client->receive(3000);
    QVERIFY(f);
    // Pitch 1 - 0.5 = 0.5 and roll 0 - 0.25 = -0.25. Status 1 shows that a stored offsets file
    // counts as a calibration.
    QCOMPARE(f->payload, bytes(Msg_IS_InclinometerData_t{0.5f, -0.25f, 1}));
}

void TestDevSim::videoWriter()
{
    DevSimBench bench(roles({"vw"}));
    QVERIFY(bench.ready());
    RawClient client(bench.socket(), "gui");
    // In 64/2 a 0 starts the recording and a 1 stops it. Both are checked through the status,
    // after the log shows that the message has arrived.
    client.send(64, 2, bytes(int32_t(0)));
    QVERIFY(!bench.sim().waitFor("in 64/2 4 00000000", 3000).isEmpty());
    QVERIFY(bench.sim().command("status").contains("vw: recording=yes commands=1"));
    client.send(64, 2, bytes(int32_t(1)));
    // The log prints bytes in memory order, so a little-endian 1 reads 01000000.
    QVERIFY(!bench.sim().waitFor("in 64/2 4 01000000", 3000).isEmpty());
    QVERIFY(bench.sim().command("status").contains("vw: recording=no commands=2"));
}

// The files the WLAN script stand-ins act on; a reboot takes the interface down.
void TestDevSim::wlan()
{
    DevSimBench bench(roles({"sc", "wlan"}));
    QVERIFY(bench.ready());
    devsim::DevSim &sim = bench.sim();
    const auto file = [&](const std::string &name) {
        return QByteArray::fromStdString(vyx::test::readFile(bench.root().file("/wlansim/" + name)));
    };
    // Each command with the file it concerns and that file's content afterwards. The commands
    // build on each other: after the first, the wep and wpa2 lines are refused and must leave the
    // network as it was, and "dhcp ok" without an address keeps 10.0.0.7. Tabs separate the
    // fields, so the name "Halle 2" may hold a space.
    const std::pair<QString, std::pair<std::string, QByteArray>> commands[] = {
        {"wlan accept wpa werkstatt2024 Halle 2", {"networks", "wpa\twerkstatt2024\tHalle 2\n"}},
        {"wlan accept wep 12345", {"networks", "wpa\twerkstatt2024\tHalle 2\n"}},
        {"wlan accept wpa2 werkstatt2024 Halle", {"networks", "wpa\twerkstatt2024\tHalle 2\n"}},
        {"wlan dhcp ok 10.0.0.7", {"dhcp", "ok 10.0.0.7\n"}},
        {"wlan dhcp ok", {"dhcp", "ok 10.0.0.7\n"}},
        {"wlan dhcp hang", {"dhcp", "hang\n"}},
        {"wlan reach update.vyx5.invalid 127.0.0.1", {"reachable", "update.vyx5.invalid\n127.0.0.1\n"}},
    };
    for (const auto &[command, expected] : commands) {
        // The reply is not looked at, because refused commands are in the table too; the file
        // decides.
        sim.command(command);
        QCOMPARE(file(expected.first), expected.second);
    }
    QVERIFY(sim.command("wlan accept wep 12345").startsWith("ERR usage"));
    QCOMPARE(sim.command("wlan scene default"), QString("OK"));
    QVERIFY(file("access_points.xml").contains("<ssid>Werkstatt</ssid>"));
    QVERIFY(sim.command("wlan scene /nonexistent.xml").startsWith("ERR cannot read"));
    // Called without a mark, so it finds the note that the earlier "wlan reach" left in the log.
    QVERIFY(!sim.waitFor("note wrote /wlansim/reachable", 3000).isEmpty());

    // Stands in for the scripts, which would leave these state files after a connection; the
    // simulator reads them for its status.
    bench.root().write("/wlansim/state/interface", "up");
    bench.root().write("/wlansim/state/ssid", "Halle 2");
    bench.root().write("/wlansim/state/address", "10.0.0.7");
    QVERIFY(sim.command("status").contains("wlan: interface=up ssid=Halle 2 address=10.0.0.7"));
    QCOMPARE(sim.command("wlan drop"), QString("OK"));
    // A drop loses network and address but leaves the interface up; the reboot below takes that
    // down too.
    QVERIFY(sim.command("status").contains("wlan: interface=up ssid=- address=-"));
    auto client = gui(bench, {{32, 1}});
    const quint64 mark = sim.nextSequence();
    client->send(49, 7, {});
    QVERIFY(!sim.waitFor("note reboot", 3000, mark).isEmpty());
    QVERIFY(sim.command("status").contains("wlan: interface=down"));
}

void TestDevSim::faultModes()
{
    DevSimBench bench(roles({"sc"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{32, 1}});
    devsim::DevSim &sim = bench.sim();

    QCOMPARE(sim.command("fault mute sc"), QString("OK"));
    quint64 mark = sim.nextSequence();
    client->send(49, 1, {});
    // A muted role still works out its answer, which is logged with its payload and then held
    // back.
    QVERIFY(!sim.waitFor("note muted sc 32/1 03000000", 3000, mark).isEmpty());
    QCOMPARE(sim.command("fault ignore 49/1"), QString("OK"));
    // Faults of different kinds stand side by side, and clearing "mute" below must leave the
    // ignored pair in force.
    QCOMPARE(sim.command("fault list"), QString("OK mute sc; ignore 49/1"));
    QCOMPARE(sim.command("fault clear mute"), QString("OK"));
    mark = sim.nextSequence();
    client->send(49, 1, {});
    // An ignored message is stopped before it reaches the role, so unlike the muted case there is
    // no answer to log.
    QVERIFY(!sim.waitFor("note ignored 49/1", 3000, mark).isEmpty());
    // One wait covers both 49/1 messages, the muted one and the ignored one.
    QVERIFY(!client->receive(200));

    QCOMPARE(sim.command("fault clear"), QString("OK"));
    QCOMPARE(sim.command("fault short 32/1"), QString("OK"));
    client->send(49, 1, {});
    auto f = client->receive(3000);
    QVERIFY(f);
    // "short" cuts one byte off the end: the state's four bytes become three.
    QCOMPARE(f->payload.size(), size_t(3));
    QCOMPARE(sim.command("fault empty 32/1"), QString("OK"));
    client->send(49, 1, {});
    f = client->receive(3000);
    QVERIFY(f);
    // Set for the same pair after "short", "empty" takes effect and the frame arrives with its
    // header alone.
    QCOMPARE(f->header.payloadSize, 0u);
    QCOMPARE(sim.command("fault clear"), QString("OK"));
    QCOMPARE(sim.command("fault list"), QString("OK"));
    client->send(49, 1, {});
    // With the faults cleared the role answers as before, so they did not change its state.
    QCOMPARE(next(*client, 1), QStringList{"32/1:3"});
}

void TestDevSim::faultDelayKeepsOrder()
{
    DevSimBench bench(roles({"sc"}));
    QVERIFY(bench.ready());
    auto client = gui(bench, {{32, 1}});
    QCOMPARE(bench.sim().command("fault delay sc 300"), QString("OK"));
    QElapsedTimer clock;
    clock.start();
    // Held back for 300 ms, while the two sends of "activity" below would be due after just 10.
    QCOMPARE(bench.sim().command("state 5"), QString("OK"));
    // Shorter delay for the later sends: they still leave after the first.
    QCOMPARE(bench.sim().command("fault delay sc 10"), QString("OK"));
    QCOMPARE(bench.sim().command("activity"), QString("OK"));
    // 5 from the command, then the 4 and the 5 of "activity". Without the kept order its 4 would
    // come first.
    QCOMPARE(next(*client, 3), (QStringList{"32/1:5", "32/1:4", "32/1:5"}));
    // The clock started before the first send, so less than 300 ms would mean that shortening the
    // delay had released it early.
    QVERIFY(clock.elapsed() >= 300);
}

void TestDevSim::shortPayloadNotHandedOn()
{
    DevSimBench bench(roles({"sc"}));
    QVERIFY(bench.ready());
    RawClient client(bench.socket(), "gui");
    // The bytes e8 07 are the year 2024, low byte first, and 1 is the month; the day is missing.
    // The record needs four bytes, so the role must not see it and the date stays unset.
    client.send(32, 4, {0xe8, 0x07, 1});
    QVERIFY(!bench.sim().waitFor("note 32/4 short: 3 of 4 bytes, not handed on", 3000).isEmpty());
    QVERIFY(bench.sim().command("status").contains("date=-"));
}

// Several rows join a bad value with a good one, as in "battery level=256 voltage=1", where 256
// does not fit the one-byte level. They catch a command that applies its good part before it meets
// the bad one.
void TestDevSim::badCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("unknown verb") << "frobnicate";
    QTest::newRow("unknown role") << "role camera on";
    QTest::newRow("role without on/off") << "role sc maybe";
    QTest::newRow("unknown pair") << "fault ignore 99/1";
    QTest::newRow("unknown fault") << "fault explode sc";
    QTest::newRow("fault of an unknown role") << "fault mute nobody";
    QTest::newRow("level out of its field") << "battery level=256 voltage=1";
    QTest::newRow("unknown key") << "battery level=5 colour=red";
    QTest::newRow("non-finite angle") << "incl pitch=nan";
    QTest::newRow("infinite angle") << "incl roll=inf pitch=1";
    QTest::newRow("state without number") << "state x";
    QTest::newRow("bad outcome") << "update outcome=maybe";
    QTest::newRow("bad version") << "update versions sw=1.2.3";
    QTest::newRow("unknown scenario") << "scenario /no/such/file";
    QTest::newRow("too long") << "battery level=5 " + QString(4100, 'x');
    QTest::newRow("empty") << "   ";
}

void TestDevSim::badCommands()
{
    QFETCH(QString, line);
    DevSimBench bench(roles({"sc", "battery", "incl", "update"}));
    QVERIFY(bench.ready());
    // Status and fault list are taken before the bad line and compared after it, so an error reply
    // is not enough: the line must have changed nothing.
    const QString before = bench.sim().command("status");
    const QString faults = bench.sim().command("fault list");
    const QString reply = bench.sim().command(line);
    QVERIFY2(reply.startsWith("ERR "), qPrintable(reply));
    QCOMPARE(bench.sim().command("status"), before);
    QCOMPARE(bench.sim().command("fault list"), faults);
}

void TestDevSim::eventLogBoundsAndChecksum()
{
    // Room for three events. The notes n0 to n4 get the numbers 1 to 5 and the message below gets
    // 6, so 4, 5 and 6 are left and the oldest line is n3's.
    devsim::EventLog log(3);
    for (int i = 0; i < 5; ++i)
        log.note(QString("n%1").arg(i));
    // One byte over the limit, so the log gives the checksum in place of the hex bytes.
    QByteArray big(devsim::EventLog::HEX_LIMIT + 1, '\x5a');
    log.message("out", 33, 2, big);
    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("4 ") && lines[0].endsWith(" note n3"));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(big.constData()), uInt(big.size()));
    // The size 4097 and the CRC-32 as eight hex digits with leading zeros.
    QVERIFY(lines[2].endsWith(QString(" out 33/2 4097 crc32=%1").arg(qulonglong(crc), 8, 16, QChar('0'))));
    // From number 5 on there are the events 5 and 6.
    QCOMPARE(log.lines(5).size(), 2);
    // Whole words only: "note n" is no event.
    QCOMPARE(log.waitFor("note n", 0), QString());
    // A time-out of 0 answers from what is already logged, without waiting.
    QVERIFY(log.waitFor("note n4", 0).startsWith("5 "));
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDevSim)
#include "test_devsim.moc"
