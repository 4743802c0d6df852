#pragma once
// Dims the display after a while without user activity and counts down to
// an automatic shut-down on low battery voltage or long inactivity, then asks
// the system-control service to switch the device off. Fed by the battery
// status and the system state; steps on a 10 s tick. GUI thread.

#include "msgcatalogue.h"

#include <QObject>

class Settings;
class SystemControl;

class PowerService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int shutdownCountDownSec READ shutdownCountDownSec NOTIFY shutdownCountDownSecChanged)
    Q_PROPERTY(bool isShutDownLowVoltageActive READ isShutDownLowVoltageActive NOTIFY isShutDownLowVoltageActiveChanged)
    Q_PROPERTY(bool isShutDownInactivityActive READ isShutDownInactivityActive NOTIFY isShutDownInactivityActiveChanged)

public:
    static constexpr int kTickMs = 10000;
    static constexpr int kCountDownSec = 290;

    // Neither is owned; both must outlive the service. The tick starts here.
    PowerService(Settings *settings, SystemControl *systemControl, QObject *parent = nullptr);

    int shutdownCountDownSec() const { return m_shutdownCountDownSec; }
    // False for good once the shut-down was requested.
    bool isShutDownLowVoltageActive() const { return m_state == LowVoltageCountDown && !m_shutdownRequested; }
    bool isShutDownInactivityActive() const { return m_state == InactivityCountDown && !m_shutdownRequested; }

    // While a measurement runs the display is not dimmed.
    Q_INVOKABLE void setIsMeasuring(bool isMeasuring);

    // One 10 s step: inactivity and countdown advance, then the state step.
    void tick();

signals:
    void shutdownCountDownSecChanged();
    void isShutDownLowVoltageActiveChanged();
    void isShutDownInactivityActiveChanged();

public slots:
    void handleBatteryStatus(Msg_BS_BatteryStatus_t status);
    void handleNewSystemState(SC_SystemState_t state);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum State { LowVoltageCountDown = 0, InactivityCountDown = 1, Dimmed = 2, Normal = 3 };

    void Process();
    void enterState(State state);
    void startCountDown(State state);
    void tryShutdown();
    bool lowVoltageShutdown() const;
    bool inactivityShutdown() const;
    bool dimming() const;

    Settings *m_settings;
    SystemControl *m_systemControl;
    State m_state = Normal;
    int m_tickTimerId = 0;
    bool m_isMeasuring = false;
    bool m_externalPower = false;
    bool m_lowVoltage = false;
    // True while the last system state said the user is idle.
    bool m_inactivityCounting = false;
    int m_inactivitySec = 0;
    int m_shutdownCountDownSec = 0;
    bool m_shutdownRequested = false;
};
