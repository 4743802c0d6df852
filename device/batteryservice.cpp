/*
 * Keeps the values of the last battery status, signals them to the views and picks the battery
 * icon. handleBatteryStatus stores the values first and then lets the charge pin decide what
 * drives the icon. While the pin is non-zero, a repeating timer moves the icon on through
 * animationStep; at zero the timer is stopped and the level picks the icon. m_animationTimerId
 * carries that state between statuses, with 0 meaning that no timer runs.
 */
#include "batteryservice.h"

#include <QTimerEvent>

namespace {
// The key of the icon shown before the first status and for an unknown level.
constexpr int kDefaultIcon = 3;
// Where the charging animation starts again after the full icon.
constexpr int kAnimationFirst = 2;
} // namespace

BatteryService::BatteryService(QObject *parent)
    : QObject(parent)
    , m_icons{{0, QStringLiteral("/gfx/icons/Akku_ohne_Balken.png")},
              {1, QStringLiteral("/gfx/icons/Akku_ein_Balken_rot.png")},
              {2, QStringLiteral("/gfx/icons/Akku_ein_Balken.png")},
              {3, QStringLiteral("/gfx/icons/Akku_zwei_Balken.png")},
              {4, QStringLiteral("/gfx/icons/Akku_drei_Balken.png")},
              {5, QStringLiteral("/gfx/icons/Akku_vier_Balken.png")}}
    , m_iconSource(m_icons.value(kDefaultIcon))
{
}

int BatteryService::iconKeyForLevel(int level)
{
    // Tested first, because 255 would otherwise pass the next test and show the full icon.
    if (level == kNoLevel)
        return kDefaultIcon;
    // Level 84 still gives key 4 and 85 gives key 5; levels below 5, negative ones included, end
    // at key 0.
    if (level > 84)
        return 5;
    if (level >= 60)
        return 4;
    if (level >= 35)
        return 3;
    if (level >= 15)
        return 2;
    if (level >= 5)
        return 1;
    return 0;
}

void BatteryService::handleBatteryStatus(Msg_BS_BatteryStatus_t status)
{
    setBatLevel(status.batLevel);
    setChargePinStat(status.chargePinStat);
    setFaultPinStat(status.faultPinStat);
    setAlarmPinStat(status.alarmPinStat);
    setBatTemperature(status.batTemperature);
    setBatCurrent(status.batCurrent);
    setBatVoltage(status.batVoltage);
    setBatCharge(status.batCharge);
    if (m_chargePinStat != 0) {
        // A status that arrives while charging must not start a second timer. The icon stays as it
        // is until the first step, 1200 ms after the start.
        if (m_animationTimerId == 0)
            m_animationTimerId = startTimer(kAnimationMs);
        return;
    }
    if (m_animationTimerId != 0) {
        killTimer(m_animationTimerId);
        m_animationTimerId = 0;
    }
    setIconSource(m_icons.value(iconKeyForLevel(m_batLevel)));
}

void BatteryService::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_animationTimerId)
        animationStep();
}

void BatteryService::animationStep()
{
    // An icon from outside the table (a view may set one) restarts at one bar.
    const int key = m_icons.key(m_iconSource, -1);
    // Relies on the table's keys running from 0 without a gap: key 4 moves to 5, but 5 + 1 equals
    // the table size of 6, so the full icon goes back to key 2.
    const int next = key < 0 ? 1 : key + 1 < m_icons.size() ? key + 1 : kAnimationFirst;
    setIconSource(m_icons.value(next));
}

void BatteryService::setIconSource(const QString &source)
{
    // A key missing from the table yields an empty text, so this test also keeps the last icon in
    // that case.
    if (source.isEmpty() || source == m_iconSource)
        return;
    m_iconSource = source;
    emit iconSourceChanged();
}

void BatteryService::setBatLevel(int level)
{
    m_batLevel = level;
    emit batLevelChanged();
}

void BatteryService::setChargePinStat(int stat)
{
    m_chargePinStat = stat;
    emit chargePinStatChanged();
}

void BatteryService::setFaultPinStat(int stat)
{
    m_faultPinStat = stat;
    emit faultPinStatChanged();
}

void BatteryService::setAlarmPinStat(int stat)
{
    m_alarmPinStat = stat;
    emit alarmPinStatChanged();
}

void BatteryService::setBatTemperature(float temperature)
{
    m_batTemperature = temperature;
    emit batTemperatureChanged();
}

void BatteryService::setBatCurrent(float current)
{
    m_batCurrent = current;
    emit batCurrentChanged();
}

void BatteryService::setBatVoltage(float voltage)
{
    m_batVoltage = voltage;
    emit batVoltageChanged();
}

void BatteryService::setBatCharge(float charge)
{
    m_batCharge = charge;
    emit batChargeChanged();
}
