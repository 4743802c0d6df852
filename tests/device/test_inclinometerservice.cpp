// The inclinometer service over the real broker against the device
// simulator: the slope conversion, the niveau compensation and what it sends
// on, the status texts, and the simulator's inclinometer driven through the
// service as the views drive it.
#include "calibrationlogreader.h"
#include "devsimfixture.h"
#include "inclinometerservice.h"
#include "settings.h"
#include "test_quorixfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// The %1 takes the status number, so one text serves seven fault codes, including 9, which also
// means "not calibrated".
const QString kFaultText = "Der Niveausensor hat eine Fehlfunktion. Messungen können nicht durchgeführt werden. "
                           "Wenn das Problem nach einem Neustart des Geräts erneut auftritt, wenden Sie sich bitte "
                           "an das Technische Callcenter. (Fehlercode: %1)";
// Shared by the status codes 4 and 6, which the service titles "Information" rather than as a
// fault.
const QString kCalibratingText = "Kalibrierung des Geräts wird durchgeführt. Das Gerät während dieser Meldung nicht "
                                 "bewegen und wenn möglich nicht berühren. Sie können die Messung in Kürze starten. "
                                 "(Statuscode: %1)";

} // namespace

// The slots share one service, one simulator and one broker link, so a status or reading left by
// one slot is still there in the next. Tests that count signals therefore first bring the service
// to a known status.
class TestInclinometerService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void slope_data();
    void slope();
    void manualCompensationIsSentOn();
    void otherModesStayRaw();
    void statusTexts_data();
    void statusTexts();
    void equalValuesEmitNothing();
    void statusRequestResetsSilently();
    void commands_data();
    void commands();
    void readingsFollowEnableAndDisable();
    void calibrationOffset();

private:
    // Runs `command` and returns the first event from then on that holds
    // `pattern` ("" when none came within two seconds).
    QString receivedFrom(const std::function<void()> &command, const QString &pattern = "in");

    // Declared first and so destroyed last: the link and the service go before the simulator they
    // talk to.
    std::unique_ptr<devsimtest::DevSimBench> m_bench;
    // Has to stand above m_incl, whose initialiser takes its address; members are built in the
    // order of declaration.
    Settings m_settings;
    InclinometerService m_incl{&m_settings};
    // Holds a pointer to m_incl through the receivers, so it is declared after it and is gone
    // before it.
    std::unique_ptr<quorixlinktest::BrokerLink> m_link;
};

// The bench must be ready before the link is made, and m_incl is the receiver the link is given.
// What the simulator sends therefore reaches the service through the link's own wiring, while
// other tests call the handlers directly.
void TestInclinometerService::initTestCase()
{
    registerQuorixMessageTypes();
    m_bench = std::make_unique<devsimtest::DevSimBench>();
    QVERIFY(m_bench->ready());
    QCOMPARE(m_bench->sim().command("role battery off"), QString("OK"));
    QuorixReceivers receivers;
    receivers.inclinometerService = &m_incl;
    m_link = std::make_unique<quorixlinktest::BrokerLink>(receivers);
}

// The link goes first, while the simulator behind it is still running.
void TestInclinometerService::cleanupTestCase()
{
    m_link.reset();
    m_bench.reset();
}

// Back to no compensation and zero offsets before each test, since manualCompensationIsSentOn
// leaves Manual mode with 1.5 and -0.5 in the shared settings.
void TestInclinometerService::init()
{
    m_settings.setNiveauCompensation(Settings::Off);
    m_settings.setNiveauPitchInPercent(0.0f);
    m_settings.setNiveauRollInPercent(0.0f);
}

// Lets a test tie a received message to the call that caused it. An empty result means that the
// pattern did not turn up in time.
QString TestInclinometerService::receivedFrom(const std::function<void()> &command, const QString &pattern)
{
    // Taken before the command runs: an answer that comes at once is not missed, and an equal
    // message from an earlier test does not count.
    const quint64 from = m_bench->sim().nextSequence();
    command();
    return m_bench->sim().waitFor(pattern, 2000, from);
}

// tan(degrees x 0.017453292f) x 100 strictly inside ±45°, else 0.
void TestInclinometerService::slope_data()
{
    QTest::addColumn<float>("degrees");
    QTest::addColumn<double>("percent");
    QTest::newRow("0") << 0.0f << 0.0;
    QTest::newRow("10") << 10.0f << 17.633;
    QTest::newRow("-10") << -10.0f << -17.633;
    // The last value tested inside the range: tan(44.9°) is 0.9965, so 99.65 percent, while 45°
    // itself already gives 0.
    QTest::newRow("44.9") << 44.9f << 99.65;
    QTest::newRow("45") << 45.0f << 0.0;
    QTest::newRow("-45") << -45.0f << 0.0;
    QTest::newRow("90") << 90.0f << 0.0;
    // NaN fails both range comparisons, so it has to end up as 0 like an angle outside the range.
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0.0;
}

void TestInclinometerService::slope()
{
    QFETCH(float, degrees);
    QFETCH(double, percent);
    const double slope = InclinometerService::slopePercent(degrees);
    // The expected values are rounded to two or three decimals, hence a tolerance and not an exact
    // comparison.
    QVERIFY2(std::abs(slope - percent) < 0.005, qPrintable(QString::number(slope, 'f', 6)));
}

// Manual: the stored offsets come off the raw values, and image processing
// gets the normed values.
void TestInclinometerService::manualCompensationIsSentOn()
{
    m_settings.setNiveauCompensation(Settings::Manual);
    m_settings.setNiveauPitchInPercent(1.5f);
    m_settings.setNiveauRollInPercent(-0.5f);
    // Level raw values leave just the offsets: 0 - 1.5 = -1.5 for pitch and 0 - (-0.5) = 0.5 for
    // roll.
    const QString sent = receivedFrom([this] { m_incl.handleInclinometerValues({0.0f, 0.0f, 1}); }, "in 49/6");
    // The payload is two little-endian floats, pitch first: 0000c0bf is -1.5 and 0000003f is 0.5.
    QVERIFY2(sent.endsWith("in 49/6 8 0000c0bf0000003f"), qPrintable(sent));
    QCOMPARE(m_incl.rawPitchValue(), 0.0f);
    QCOMPARE(m_incl.rawRollValue(), 0.0f);
    QCOMPARE(m_incl.normedPitchValue(), -1.5f);
    QCOMPARE(m_incl.normedRollValue(), 0.5f);
}

// Offsets that are not zero are stored on purpose; with zeros a compensation applied by mistake
// would not show.
void TestInclinometerService::otherModesStayRaw()
{
    m_settings.setNiveauPitchInPercent(1.5f);
    m_settings.setNiveauRollInPercent(-0.5f);
    for (int mode : {Settings::Off, Settings::Automatic}) {
        m_settings.setNiveauCompensation(mode);
        m_incl.handleInclinometerValues({10.0f, -10.0f, 1});
        QCOMPARE(m_incl.normedPitchValue(), m_incl.rawPitchValue());
        QCOMPARE(m_incl.normedRollValue(), m_incl.rawRollValue());
        // 10° is a slope of 17.633 percent, so the stored 1.5 would be plainly visible if it were
        // taken off.
        QVERIFY(std::abs(m_incl.rawPitchValue() - 17.633f) < 0.001f);
        QVERIFY(std::abs(m_incl.rawRollValue() + 17.633f) < 0.001f);
    }
}

void TestInclinometerService::statusTexts_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("noCalib");
    const QString fault = "Fehlerhafter Niveausensor";
    for (uint status : {0u, 2u, 3u, 5u, 7u, 8u})
        QTest::addRow("%u", status) << status << fault << kFaultText.arg(status) << false << false;
    // Has the same title and text as the other faults, but is the one status that sets
    // statusNoCalib.
    QTest::newRow("9") << 9u << fault << kFaultText.arg(9) << false << true;
    for (uint status : {4u, 6u})
        QTest::addRow("%u", status) << status << "Information" << kCalibratingText.arg(status) << false << false;
    QTest::newRow("1") << 1u << "Niveausensor" << "Niveausensor status ok" << true << false;
    // Gets the title and text of the good status, yet statusOK stays false: that flag belongs to
    // status 1 alone among those tested.
    QTest::newRow("10") << 10u << "Niveausensor" << "Niveausensor status ok" << false << false;
}

// The status comes from a status answer or with a reading.
void TestInclinometerService::statusTexts()
{
    QFETCH(uint, status);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, noCalib);
    for (bool withReading : {false, true}) {
        // A different status goes in first, so that title and flags must come from the call under
        // test and not from the pass before. Status 1 starts from 2, the others start from 1.
        m_incl.handleInclinometerStatus(Msg_IS_Status_t(status == 1 ? 2 : 1));
        if (withReading)
            m_incl.handleInclinometerValues({0.0f, 0.0f, status});
        else
            m_incl.handleInclinometerStatus(Msg_IS_Status_t(status));
        QCOMPARE(m_incl.statusTitle(), title);
        QCOMPARE(m_incl.statusText(), text);
        QCOMPARE(m_incl.statusOK(), ok);
        QCOMPARE(m_incl.statusNoCalib(), noCalib);
    }
}

// An equal status and an unchanged limit emit nothing; values always do.
void TestInclinometerService::equalValuesEmitNothing()
{
    // Sets the starting point, as the status left by an earlier test is unknown; the spies are
    // created after it and do not see this change.
    m_incl.handleInclinometerStatus(Msg_IS_Status_t(1));
    QSignalSpy ok(&m_incl, &InclinometerService::statusOKChanged);
    QSignalSpy noCalib(&m_incl, &InclinometerService::statusNoCalibChanged);
    m_incl.handleInclinometerStatus(Msg_IS_Status_t(1));
    m_incl.handleInclinometerValues({0.0f, 0.0f, 1});
    QCOMPARE(ok.count() + noCalib.count(), 0);
    // From 1 to 9 both flags flip, statusOK to false and statusNoCalib to true, which makes one
    // signal for each.
    m_incl.handleInclinometerStatus(Msg_IS_Status_t(9));
    QCOMPARE(ok.count(), 1);
    QCOMPARE(noCalib.count(), 1);

    using Setter = void (InclinometerService::*)(float);
    using Changed = void (InclinometerService::*)(float);
    // The third entry is the limit the service already holds, 2 percent upwards and -2 downwards.
    // The table depends on these defaults: setting one of them must change nothing.
    const std::tuple<Setter, Changed, float> limits[] = {
        {&InclinometerService::setMaxPitchLimit, &InclinometerService::maxPitchLimitChanged, 2.0f},
        {&InclinometerService::setMinPitchLimit, &InclinometerService::minPitchLimitChanged, -2.0f},
        {&InclinometerService::setMaxRollLimit, &InclinometerService::maxRollLimitChanged, 2.0f},
        {&InclinometerService::setMinRollLimit, &InclinometerService::minRollLimitChanged, -2.0f},
    };
    // Each limit is set to its present value, then doubled, then put back, so the shared service
    // leaves the loop with its default limits.
    for (const auto &[set, changed, start] : limits) {
        QSignalSpy spy(&m_incl, changed);
        (m_incl.*set)(start);
        QCOMPARE(spy.count(), 0);
        (m_incl.*set)(start * 2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toFloat(), start * 2);
        (m_incl.*set)(start);
    }

    QSignalSpy raw(&m_incl, &InclinometerService::rawPitchChanged);
    // Writes back the value it has just read and still expects the signal, unlike the limits
    // above.
    m_incl.setRawPitchValue(m_incl.rawPitchValue());
    QCOMPARE(raw.count(), 1);
}

// The request forgets the status without a signal; the answer signals.
void TestInclinometerService::statusRequestResetsSilently()
{
    // Makes the simulator answer the coming request with status 1, whatever an earlier test set.
    QCOMPARE(m_bench->sim().command("incl status=1"), QString("OK"));
    m_incl.handleInclinometerStatus(Msg_IS_Status_t(1));
    QSignalSpy ok(&m_incl, &InclinometerService::statusOKChanged);
    m_incl.requestInclinometerStatus();
    // Checked before the event loop runs again, so the answer cannot have been handled yet and the
    // reset is seen on its own.
    QVERIFY(!m_incl.statusOK());
    QCOMPARE(ok.count(), 0);
    // Runs the event loop until the answer arrives; the change from the forgotten status back to 1
    // gives the single signal.
    QTRY_VERIFY(m_incl.statusOK());
    QCOMPARE(ok.count(), 1);
}

// Each service slot is paired with the message the simulator must log; the final 0 is the length
// of an empty payload.
void TestInclinometerService::commands_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("received");
    QTest::newRow("enable") << "enableInclinometerMessages" << "in 36/2 0";
    QTest::newRow("disable") << "disableInclinometerMessages" << "in 36/3 0";
    QTest::newRow("request status") << "requestInclinometerStatus" << "in 36/7 0";
    QTest::newRow("calibrate") << "setCalibrationOffset" << "in 36/4 0";
}

void TestInclinometerService::commands()
{
    QFETCH(QString, slot);
    QFETCH(QString, received);
    // The slot is called by name through the meta-object. A misspelt or removed slot sends
    // nothing, so the test then fails after the two seconds receivedFrom waits.
    QVERIFY(!receivedFrom([&] { QMetaObject::invokeMethod(&m_incl, qPrintable(slot)); }, received).isEmpty());
}

// Readings flow between enable and disable, through the link's wiring.
void TestInclinometerService::readingsFollowEnableAndDisable()
{
    QCOMPARE(m_bench->sim().command("incl pitch=10 roll=-10 period=50"), QString("OK"));
    QSignalSpy readings(&m_incl, &InclinometerService::rawPitchChanged);
    m_incl.enableInclinometerMessages();
    // Two readings and not one, to show that they keep coming at the period of 50 ms.
    QTRY_VERIFY(readings.count() >= 2);
    QVERIFY(std::abs(m_incl.rawPitchValue() - 17.633f) < 0.01f);
    QVERIFY(std::abs(m_incl.rawRollValue() + 17.633f) < 0.01f);
    // Marks the place in the event log before disabling, so that an earlier disable from
    // commands() is not mistaken for this one.
    const quint64 stop = m_bench->sim().nextSequence();
    m_incl.disableInclinometerMessages();
    QVERIFY(!m_bench->sim().waitFor("in 36/3 0", 2000, stop).isEmpty());
    // Readings already on their way may still arrive after the simulator has taken the command.
    // They get 200 ms, the spy is cleared, and then 300 ms, six periods, must pass without
    // another.
    QTest::qWait(200);
    readings.clear();
    QTest::qWait(300);
    QCOMPARE(readings.count(), 0);
}

// The calibration takes the position as zero: the offsets file and a log
// line appear, the reader sees the inclinometer calibrated, and the status
// turns from "not calibrated" to ok.
void TestInclinometerService::calibrationOffset()
{
    devsim::DevSim &sim = m_bench->sim();
    // A factory-fresh inclinometer: no offsets, not calibrated.
    std::remove(m_bench->root().file("/mnt/sdcard/.vyx5/inclinometerservice/production.offsets").c_str());
    // Off and on again after the file is removed, so that the simulated inclinometer starts anew
    // without its offsets.
    QCOMPARE(sim.command("role incl off"), QString("OK"));
    QCOMPARE(sim.command("role incl on"), QString("OK"));
    QCOMPARE(sim.command("incl pitch=0.5 roll=0.25"), QString("OK"));
    // Created before the calibration and asked again after it, so the reader has to notice the new
    // state without being rebuilt.
    CalibrationLogReader reader;
    QVERIFY(!reader.inclinometerCalibrated());
    m_incl.requestInclinometerStatus();
    QTRY_VERIFY(m_incl.statusNoCalib());

    // One mark serves both waits below: the command's arrival and the note that the log was
    // written. Reading the log before that note could find it missing.
    const quint64 from = sim.nextSequence();
    m_incl.setCalibrationOffset();
    QVERIFY(!sim.waitFor("in 36/4 0", 2000, from).isEmpty());
    QVERIFY(!sim.waitFor("note wrote /mnt/sdcard/.vyx5/log/calibrations.log", 2000, from).isEmpty());
    QVERIFY(reader.inclinometerCalibrated());
    const std::string log = vyx::test::readFile(m_bench->root().file("/mnt/sdcard/.vyx5/log/calibrations.log"));
    // The line holds the position at calibration, pitch 0.5 and roll 0.25, written with three
    // decimals.
    QVERIFY2(QString::fromStdString(log).contains(",IS,0.500,0.250"), log.c_str());

    // The request forgets the old status first, so the ok that follows can only come from a fresh
    // answer.
    m_incl.requestInclinometerStatus();
    QTRY_VERIFY(m_incl.statusOK());
    QVERIFY(!m_incl.statusNoCalib());
}

// Runs on a core application without a window system, which is enough for a service tested through
// its values and signals.
QTEST_GUILESS_MAIN(TestInclinometerService)
#include "test_inclinometerservice.moc"
