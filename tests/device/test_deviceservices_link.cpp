// The battery, power and inclinometer services wired to the broker link as
// the program wires them, fed by the device simulator's built-in scenarios:
// a battery running down to the low-voltage shut-down, a battery charging,
// and a device tilting past the niveau limits and back.
#include "batteryservice.h"
#include "devsimfixture.h"
#include "inclinometerservice.h"
#include "powerservice.h"
#include "settings.h"
#include "systemcontrol.h"
#include "test_quorixfixture.h"

#include <QTest>

#include <algorithm>
#include <memory>

class TestDeviceServicesLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lowVoltageStartsTheCountDown();
    void chargingAnimatesAndEndsTheCountDown();
    void tiltCrossesTheLimitsBothWays();

private:
    // Plays a built-in scenario 20 times as fast and waits for its end.
    bool play(const QString &name);

    std::unique_ptr<devsimtest::DevSimBench> m_bench;
    std::unique_ptr<quorixlinktest::BrokerLink> m_link;
    Settings m_settings;
    SystemControl m_systemControl;
    BatteryService m_battery;
    InclinometerService m_incl{&m_settings};
    PowerService m_power{&m_settings, &m_systemControl};
};

void TestDeviceServicesLink::initTestCase()
{
    registerQuorixMessageTypes();
    m_bench = std::make_unique<devsimtest::DevSimBench>();
    QVERIFY(m_bench->ready());
    QuorixReceivers receivers;
    receivers.systemControl = &m_systemControl;
    receivers.batteryService = &m_battery;
    receivers.inclinometerService = &m_incl;
    receivers.powerService = &m_power;
    m_link = std::make_unique<quorixlinktest::BrokerLink>(receivers);
}

void TestDeviceServicesLink::cleanupTestCase()
{
    m_link.reset();
    m_bench.reset();
}

bool TestDeviceServicesLink::play(const QString &name)
{
    const quint64 from = m_bench->sim().nextSequence();
    if (!m_bench->sim().command("scenario " + name + " speed=20").startsWith("OK"))
        return false;
    return !m_bench->sim().waitFor("note scenario " + name + " done", 5000, from).isEmpty();
}

void TestDeviceServicesLink::lowVoltageStartsTheCountDown()
{
    QVERIFY(play("low-voltage"));
    QTRY_COMPARE(m_battery.batLevel(), 8);
    QCOMPARE(m_battery.chargePinStat(), 0);
    QCOMPARE(m_battery.batCurrent(), -0.6f);
    QCOMPARE(m_battery.batVoltage(), 11.15f);
    QCOMPARE(m_battery.iconSource(), QString("/gfx/icons/Akku_ein_Balken_rot.png"));
    QVERIFY(m_power.isShutDownLowVoltageActive());
    QCOMPARE(m_power.shutdownCountDownSec(), 290);
}

void TestDeviceServicesLink::chargingAnimatesAndEndsTheCountDown()
{
    QVERIFY(play("charging"));
    QTRY_COMPARE(m_battery.batLevel(), 100);
    QCOMPARE(m_battery.chargePinStat(), 1);
    QVERIFY(!m_power.isShutDownLowVoltageActive());
    // The animation's timer runs: the icon moves on by itself.
    const QString icon = m_battery.iconSource();
    QTRY_VERIFY_WITH_TIMEOUT(m_battery.iconSource() != icon, 3000);
}

// Pitch and roll cross +2.0 % up and down, pitch also -2.0 %, and end level.
void TestDeviceServicesLink::tiltCrossesTheLimitsBothWays()
{
    QCOMPARE(m_bench->sim().command("incl period=20"), QString("OK"));
    QVector<float> pitch, roll;
    connect(&m_incl, &InclinometerService::normedPitchChanged, this,
            [&] { pitch << m_incl.normedPitchValue(); });
    connect(&m_incl, &InclinometerService::normedRollChanged, this, [&] { roll << m_incl.normedRollValue(); });
    m_incl.enableInclinometerMessages();
    QVERIFY(play("tilt"));
    QTest::qWait(200);
    m_incl.disableInclinometerMessages();
    const auto crossings = [](const QVector<float> &values, float limit) {
        int count = 0;
        for (int i = 1; i < values.size(); ++i)
            count += (values[i - 1] > limit) != (values[i] > limit);
        return count;
    };
    QCOMPARE(crossings(pitch, 2.0f), 2);
    QCOMPARE(crossings(pitch, -2.0f), 2);
    QCOMPARE(crossings(roll, 2.0f), 2);
    QCOMPARE(crossings(roll, -2.0f), 0);
    QCOMPARE(pitch.last(), 0.0f);
    QCOMPARE(roll.last(), 0.0f);
    disconnect(&m_incl, nullptr, this, nullptr);
}

QTEST_GUILESS_MAIN(TestDeviceServicesLink)
#include "test_deviceservices_link.moc"
