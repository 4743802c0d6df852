// The power service driven tick by tick, with the system-control proxy
// sending over the real broker to the device simulator: what the display
// and the shut-down get is read from the simulator's event log.
#include "devsimfixture.h"
#include "powerservice.h"
#include "settings.h"
#include "systemcontrol.h"
#include "test_quorixfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kDimmed = "in 32/2 1 0a";
const QString kFullBrightness = "in 32/2 1 64";
const QString kShutdown = "in 49/3 0";

// Discharging, well above the low-voltage limit.
constexpr Msg_BS_BatteryStatus_t kOnBattery{80, 0, 0, 0, 25.0f, -0.3f, 12.4f, 1500.0f};

Msg_BS_BatteryStatus_t battery(float current, float voltage, uint8_t charge = 0)
{
    return {80, charge, 0, 0, 25.0f, current, voltage, 1500.0f};
}

} // namespace

class TestPowerService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void externalPower_data();
    void externalPower();
    void lowVoltageHysteresis_data();
    void lowVoltageHysteresis();
    void dimsAndBrightensAgain();
    void measuringKeepsTheDisplayBright();
    void inactivityCountsDownAndShutsDownOnce();
    void anotherStateCancelsOnlyTheInactivityCountDown();

private:
    // Runs `ticks` ticks.
    void ticks(int count);
    // The messages the simulator received since the test began.
    QStringList received() const;
    bool lowVoltageCountDownAfter(const Msg_BS_BatteryStatus_t &first, const Msg_BS_BatteryStatus_t &second);

    std::unique_ptr<devsimtest::DevSimBench> m_bench;
    std::unique_ptr<quorixlinktest::BrokerLink> m_link;
    SystemControl m_systemControl;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<PowerService> m_power;
    quint64 m_from = 0;
};

void TestPowerService::initTestCase()
{
    registerQuorixMessageTypes();
    m_bench = std::make_unique<devsimtest::DevSimBench>();
    QVERIFY(m_bench->ready());
    // The simulator's battery would feed nothing here, but keep its log quiet.
    QCOMPARE(m_bench->sim().command("role battery off"), QString("OK"));
    m_link = std::make_unique<quorixlinktest::BrokerLink>();
}

void TestPowerService::cleanupTestCase()
{
    m_link.reset();
    m_bench.reset();
}

void TestPowerService::init()
{
    m_settings = std::make_unique<Settings>();
    m_power = std::make_unique<PowerService>(m_settings.get(), &m_systemControl);
    m_from = m_bench->sim().nextSequence();
}

void TestPowerService::cleanup()
{
    m_power.reset();
    m_settings.reset();
}

void TestPowerService::ticks(int count)
{
    for (int i = 0; i < count; ++i)
        m_power->tick();
}

QStringList TestPowerService::received() const
{
    QStringList messages;
    for (const QString &line : m_bench->sim().events(m_from)) {
        const int at = line.indexOf(" in ");
        if (at >= 0)
            messages << line.mid(at + 1);
    }
    return messages;
}

bool TestPowerService::lowVoltageCountDownAfter(const Msg_BS_BatteryStatus_t &first,
                                                const Msg_BS_BatteryStatus_t &second)
{
    PowerService power(m_settings.get(), &m_systemControl);
    power.handleBatteryStatus(first);
    power.handleBatteryStatus(second);
    return power.isShutDownLowVoltageActive();
}

// The charge pin, or a current above -0.1 A (compared as double), means
// external power: no countdown at 11.0 V.
void TestPowerService::externalPower_data()
{
    QTest::addColumn<int>("charge");
    QTest::addColumn<float>("current");
    QTest::addColumn<bool>("countDown");
    QTest::newRow("charge pin") << 1 << -2.0f << false;
    QTest::newRow("-0.1 A: none") << 0 << -0.1f << true;
    QTest::newRow("-0.09 A") << 0 << -0.09f << false;
    QTest::newRow("0 A") << 0 << 0.0f << false;
}

void TestPowerService::externalPower()
{
    QFETCH(int, charge);
    QFETCH(float, current);
    QFETCH(bool, countDown);
    m_power->handleBatteryStatus(battery(current, 11.0f, uint8_t(charge)));
    QCOMPARE(m_power->isShutDownLowVoltageActive(), countDown);
}

// Set below 11.2 V, cleared from 11.3 V on.
void TestPowerService::lowVoltageHysteresis_data()
{
    QTest::addColumn<float>("before");
    QTest::addColumn<float>("voltage");
    QTest::addColumn<bool>("countDown");
    QTest::newRow("11.25 V, flag clear") << 12.0f << 11.25f << false;
    QTest::newRow("11.25 V, flag set") << 11.0f << 11.25f << true;
    QTest::newRow("11.2 V, flag clear") << 12.0f << 11.2f << false;
    QTest::newRow("11.19 V, flag clear") << 12.0f << 11.19f << true;
    QTest::newRow("11.3 V, flag set") << 11.0f << 11.3f << false;
    QTest::newRow("11.29 V, flag set") << 11.0f << 11.29f << true;
}

void TestPowerService::lowVoltageHysteresis()
{
    QFETCH(float, before);
    QFETCH(float, voltage);
    QFETCH(bool, countDown);
    QCOMPARE(lowVoltageCountDownAfter(battery(-0.3f, before), battery(-0.3f, voltage)), countDown);
}

// Idle, the 31st tick dims to 10 %; a battery message with external power
// puts the stored brightness back.
void TestPowerService::dimsAndBrightensAgain()
{
    m_settings->setDisplayBrightness(300 + 80);   // only the low byte is sent
    m_power->handleBatteryStatus(kOnBattery);
    m_power->handleNewSystemState(SC_SYSTEM_STATE_IDLE);
    ticks(30);
    QCOMPARE(m_bench->sim().waitFor(kDimmed, 300, m_from), QString());
    ticks(1);
    QVERIFY(!m_bench->sim().waitFor(kDimmed, 2000, m_from).isEmpty());
    const quint64 dimmed = m_bench->sim().nextSequence();
    m_power->handleBatteryStatus(battery(0.5f, 12.6f, 1));
    QVERIFY(!m_bench->sim().waitFor("in 32/2 1 7c", 2000, dimmed).isEmpty());
}

void TestPowerService::measuringKeepsTheDisplayBright()
{
    m_power->handleBatteryStatus(kOnBattery);
    m_power->setIsMeasuring(true);
    m_power->handleNewSystemState(SC_SYSTEM_STATE_IDLE);
    ticks(40);
    m_systemControl.requestVersions();   // a marker behind whatever was sent
    QVERIFY(!m_bench->sim().waitFor("in 32/16 0", 2000, m_from).isEmpty());
    QVERIFY2(!received().contains(kDimmed), qPrintable(received().join(" | ")));
}

// Tick 151 brightens the display and starts the countdown at 290 s; 29 ticks
// later the device is told to shut down, once, and both flags read false.
void TestPowerService::inactivityCountsDownAndShutsDownOnce()
{
    QSignalSpy inactivity(m_power.get(), &PowerService::isShutDownInactivityActiveChanged);
    m_power->handleBatteryStatus(kOnBattery);
    m_power->handleNewSystemState(SC_SYSTEM_STATE_IDLE);
    ticks(150);
    QVERIFY(!m_power->isShutDownInactivityActive());
    ticks(1);
    QVERIFY(m_power->isShutDownInactivityActive());
    QCOMPARE(m_power->shutdownCountDownSec(), 290);
    QVERIFY(!m_bench->sim().waitFor(kFullBrightness, 2000, m_from).isEmpty());
    ticks(28);
    QCOMPARE(m_power->shutdownCountDownSec(), 10);
    QVERIFY(m_power->isShutDownInactivityActive());
    ticks(1);
    QCOMPARE(m_power->shutdownCountDownSec(), 0);
    QVERIFY(!m_power->isShutDownInactivityActive());
    QVERIFY(!m_power->isShutDownLowVoltageActive());
    m_systemControl.requestVersions();
    QVERIFY(!m_bench->sim().waitFor("in 32/16 0", 2000, m_from).isEmpty());
    QCOMPARE(received().count(kShutdown), 1);
    QVERIFY(inactivity.count() >= 3);
    // The requested shut-down hides the warning for good.
    m_power->handleBatteryStatus(battery(-0.3f, 11.0f));
    ticks(5);
    QVERIFY(!m_power->isShutDownInactivityActive());
    QVERIFY(!m_power->isShutDownLowVoltageActive());
}

// User activity (state 4) resets the inactivity: its countdown ends, a
// low-voltage countdown does not.
void TestPowerService::anotherStateCancelsOnlyTheInactivityCountDown()
{
    m_power->handleBatteryStatus(kOnBattery);
    m_power->handleNewSystemState(SC_SYSTEM_STATE_IDLE);
    ticks(151);
    QVERIFY(m_power->isShutDownInactivityActive());
    m_power->handleNewSystemState(SC_SYSTEM_STATE_USER_ACTIVE);
    QVERIFY(!m_power->isShutDownInactivityActive());
    QCOMPARE(m_power->shutdownCountDownSec(), 290);   // not reset on cancel

    m_power->handleBatteryStatus(battery(-0.3f, 11.0f));
    QVERIFY(m_power->isShutDownLowVoltageActive());
    ticks(2);
    QCOMPARE(m_power->shutdownCountDownSec(), 270);
    m_power->handleNewSystemState(SC_SYSTEM_STATE_USER_ACTIVE);
    QVERIFY(m_power->isShutDownLowVoltageActive());
}

QTEST_GUILESS_MAIN(TestPowerService)
#include "test_powerservice.moc"
