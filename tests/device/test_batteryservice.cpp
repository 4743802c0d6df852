// The battery service: the icon it picks for each level, the order of its
// change signals, and the charging animation, stepped by hand.
#include "batteryservice.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kNoBar = "/gfx/icons/Akku_ohne_Balken.png";
const QString kRedBar = "/gfx/icons/Akku_ein_Balken_rot.png";
const QString kOneBar = "/gfx/icons/Akku_ein_Balken.png";
const QString kTwoBars = "/gfx/icons/Akku_zwei_Balken.png";
const QString kThreeBars = "/gfx/icons/Akku_drei_Balken.png";
const QString kFourBars = "/gfx/icons/Akku_vier_Balken.png";

Msg_BS_BatteryStatus_t status(uint8_t level, uint8_t charge = 0)
{
    return {level, charge, 0, 0, 25.0f, -0.3f, 12.4f, 1500.0f};
}

} // namespace

class TestBatteryService : public QObject
{
    Q_OBJECT

private slots:
    void startValues();
    void iconForLevel_data();
    void iconForLevel();
    void eightSignalsInOrder();
    void iconSourceChangesOnlyForANewText();
    void chargingAnimates();
};

void TestBatteryService::startValues()
{
    BatteryService battery;
    QCOMPARE(battery.iconSource(), kTwoBars);
    QCOMPARE(battery.batLevel(), 255);
    QCOMPARE(battery.chargePinStat(), 0);
    QCOMPARE(battery.faultPinStat(), 0);
    QCOMPARE(battery.alarmPinStat(), 0);
    QCOMPARE(battery.batTemperature(), 0.0f);
    QCOMPARE(battery.batCurrent(), 0.0f);
    QCOMPARE(battery.batVoltage(), 0.0f);
    QCOMPARE(battery.batCharge(), 0.0f);
}

void TestBatteryService::iconForLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("icon");
    // Start from a full battery, so that every row changes the icon or shows
    // that it must stay.
    const std::pair<int, QString> rows[] = {
        {255, kTwoBars}, {85, kFourBars}, {84, kThreeBars}, {60, kThreeBars}, {59, kTwoBars},
        {35, kTwoBars}, {34, kOneBar}, {15, kOneBar}, {14, kRedBar}, {5, kRedBar}, {4, kNoBar}, {0, kNoBar},
    };
    for (const auto &[level, icon] : rows)
        QTest::newRow(qPrintable(QString::number(level))) << level << icon;
}

void TestBatteryService::iconForLevel()
{
    QFETCH(int, level);
    QFETCH(QString, icon);
    BatteryService battery;
    battery.handleBatteryStatus(status(100));
    battery.handleBatteryStatus(status(uint8_t(level)));
    QCOMPARE(battery.iconSource(), icon);
}

// Each value through its setter, in the record's order, then the icon.
void TestBatteryService::eightSignalsInOrder()
{
    BatteryService battery;
    QStringList order;
    const std::pair<const char *, void (BatteryService::*)()> changes[] = {
        {"batLevel", &BatteryService::batLevelChanged},
        {"chargePinStat", &BatteryService::chargePinStatChanged},
        {"faultPinStat", &BatteryService::faultPinStatChanged},
        {"alarmPinStat", &BatteryService::alarmPinStatChanged},
        {"batTemperature", &BatteryService::batTemperatureChanged},
        {"batCurrent", &BatteryService::batCurrentChanged},
        {"batVoltage", &BatteryService::batVoltageChanged},
        {"batCharge", &BatteryService::batChargeChanged},
        {"iconSource", &BatteryService::iconSourceChanged},
    };
    for (const auto &[name, signal] : changes)
        connect(&battery, signal, this, [&order, name = name] { order << name; });
    battery.handleBatteryStatus({20, 0, 1, 1, 25.5f, -0.25f, 12.25f, 1500.5f});
    QCOMPARE(order, (QStringList{"batLevel", "chargePinStat", "faultPinStat", "alarmPinStat", "batTemperature",
                                 "batCurrent", "batVoltage", "batCharge", "iconSource"}));
    QCOMPARE(battery.batLevel(), 20);
    QCOMPARE(battery.faultPinStat(), 1);
    QCOMPARE(battery.alarmPinStat(), 1);
    QCOMPARE(battery.batTemperature(), 25.5f);
    QCOMPARE(battery.batCurrent(), -0.25f);
    QCOMPARE(battery.batVoltage(), 12.25f);
    QCOMPARE(battery.batCharge(), 1500.5f);
    // The same record again: every value signals again, the icon does not.
    order.clear();
    battery.handleBatteryStatus({20, 0, 1, 1, 25.5f, -0.25f, 12.25f, 1500.5f});
    QCOMPARE(order.size(), 8);
}

void TestBatteryService::iconSourceChangesOnlyForANewText()
{
    BatteryService battery;
    QSignalSpy changed(&battery, &BatteryService::iconSourceChanged);
    battery.setIconSource(QString());
    battery.setIconSource(kTwoBars);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(battery.iconSource(), kTwoBars);
    battery.setIconSource(kOneBar);
    QCOMPARE(changed.count(), 1);
}

// Plugging in leaves the icon to the animation, which goes on from the
// current icon and wraps from the full icon to one bar; unplugging shows the
// level's icon at once. An icon from outside the table restarts at the red one.
void TestBatteryService::chargingAnimates()
{
    BatteryService battery;
    battery.handleBatteryStatus(status(10));
    battery.handleBatteryStatus(status(10, 1));
    QCOMPARE(battery.iconSource(), kRedBar);
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        battery.animationStep();
        shown << battery.iconSource();
    }
    QCOMPARE(shown, (QStringList{kOneBar, kTwoBars, kThreeBars, kFourBars, kOneBar}));
    battery.handleBatteryStatus(status(90));
    QCOMPARE(battery.iconSource(), kFourBars);
    battery.setIconSource("/gfx/icons/other.png");
    battery.animationStep();
    QCOMPARE(battery.iconSource(), kRedBar);
}

QTEST_GUILESS_MAIN(TestBatteryService)
#include "test_batteryservice.moc"
