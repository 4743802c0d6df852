#pragma once
// The battery as the views see it: the values of the battery service's last
// status message and the battery icon, which cycles through the bar icons
// while the device charges. GUI thread; the broker link's status messages
// reach handleBatteryStatus queued.

#include "msgcatalogue.h"

#include <QMap>
#include <QObject>
#include <QString>

class BatteryService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString iconSource READ iconSource WRITE setIconSource NOTIFY iconSourceChanged)
    Q_PROPERTY(int batLevel READ batLevel WRITE setBatLevel NOTIFY batLevelChanged)
    Q_PROPERTY(int chargePinStat READ chargePinStat WRITE setChargePinStat NOTIFY chargePinStatChanged)
    Q_PROPERTY(int faultPinStat READ faultPinStat WRITE setFaultPinStat NOTIFY faultPinStatChanged)
    Q_PROPERTY(int alarmPinStat READ alarmPinStat WRITE setAlarmPinStat NOTIFY alarmPinStatChanged)
    Q_PROPERTY(float batTemperature READ batTemperature WRITE setBatTemperature NOTIFY batTemperatureChanged)
    Q_PROPERTY(float batCurrent READ batCurrent WRITE setBatCurrent NOTIFY batCurrentChanged)
    Q_PROPERTY(float batVoltage READ batVoltage WRITE setBatVoltage NOTIFY batVoltageChanged)
    Q_PROPERTY(float batCharge READ batCharge WRITE setBatCharge NOTIFY batChargeChanged)

public:
    // The level the battery service reports when it has none.
    static constexpr int kNoLevel = 255;
    static constexpr int kAnimationMs = 1200;

    explicit BatteryService(QObject *parent = nullptr);

    QString iconSource() const { return m_iconSource; }
    int batLevel() const { return m_batLevel; }
    int chargePinStat() const { return m_chargePinStat; }
    int faultPinStat() const { return m_faultPinStat; }
    int alarmPinStat() const { return m_alarmPinStat; }
    float batTemperature() const { return m_batTemperature; }
    float batCurrent() const { return m_batCurrent; }
    float batVoltage() const { return m_batVoltage; }
    float batCharge() const { return m_batCharge; }

    // One step of the charging animation: the icon after the current one,
    // wrapping to the one-bar icon after the full one.
    void animationStep();

signals:
    void iconSourceChanged();
    void batLevelChanged();
    void chargePinStatChanged();
    void faultPinStatChanged();
    void alarmPinStatChanged();
    void batTemperatureChanged();
    void batCurrentChanged();
    void batVoltageChanged();
    void batChargeChanged();

public slots:
    // Changes only for a new, non-empty text.
    void setIconSource(const QString &source);
    // The others always store and signal.
    void setBatLevel(int level);
    void setChargePinStat(int stat);
    void setFaultPinStat(int stat);
    void setAlarmPinStat(int stat);
    void setBatTemperature(float temperature);
    void setBatCurrent(float current);
    void setBatVoltage(float voltage);
    void setBatCharge(float charge);

    // Stores the eight values; while charging the animation picks the icon,
    // otherwise the level does.
    void handleBatteryStatus(Msg_BS_BatteryStatus_t status);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The key of the icon table for a level while not charging.
    static int iconKeyForLevel(int level);

    QMap<int, QString> m_icons;
    QString m_iconSource;
    int m_animationTimerId = 0;
    int m_batLevel = kNoLevel;
    int m_chargePinStat = 0;
    int m_faultPinStat = 0;
    int m_alarmPinStat = 0;
    float m_batTemperature = 0.0f;
    float m_batCurrent = 0.0f;
    float m_batVoltage = 0.0f;
    float m_batCharge = 0.0f;
};
