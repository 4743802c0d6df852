/*
 * Decides when to dim the display and when to shut the system down, from battery reports, the
 * system state and a periodic tick. These inputs update flags and counters and then call Process,
 * which checks the conditions and moves the state machine. Low voltage takes precedence over
 * inactivity, and inactivity over dimming. A shutdown is preceded by a countdown that is dropped
 * as soon as its condition no longer holds.
 */
#include "powerservice.h"

#include "settings.h"
#include "systemcontrol.h"

#include <QTimerEvent>

namespace {
constexpr int kDimAfterSec = 301;
constexpr int kShutdownAfterSec = 1501;
constexpr uchar kDimmedPercent = 10;
// Compared in single precision, as the battery service measures.
constexpr float kLowVoltageSet = 11.2f;
// Between the two limits the previous verdict stands: 11.25 stays low after a drop to 11.1, but
// does not count as low on the way down from 12.
constexpr float kLowVoltageClear = 11.3f;
// A current above this (discharge is negative) means an external supply.
constexpr double kExternalPowerCurrent = -0.1;
} // namespace

PowerService::PowerService(Settings *settings, SystemControl *systemControl, QObject *parent)
    : QObject(parent), m_settings(settings), m_systemControl(systemControl)
{
    m_tickTimerId = startTimer(kTickMs);
}

void PowerService::setIsMeasuring(bool isMeasuring)
{
    // Only stored; it takes effect at the next Process call.
    m_isMeasuring = isMeasuring;
}

void PowerService::handleBatteryStatus(Msg_BS_BatteryStatus_t status)
{
    // Without the charge pin, a current of -0.05 still counts as external supply, while -0.5 means
    // running on battery.
    m_externalPower = status.chargePinStat != 0 || double(status.batCurrent) > kExternalPowerCurrent;
    // Hysteresis: once low, the voltage must recover past the higher limit.
    m_lowVoltage = status.batVoltage < (m_lowVoltage ? kLowVoltageClear : kLowVoltageSet);
    // Idle time starts again from zero once the supply is removed.
    if (m_externalPower)
        m_inactivitySec = 0;
    Process();
}

void PowerService::handleNewSystemState(SC_SystemState_t state)
{
    m_inactivityCounting = state == SC_SYSTEM_STATE_IDLE;
    if (!m_inactivityCounting)
        m_inactivitySec = 0;
    Process();
}

void PowerService::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_tickTimerId)
        tick();
}

void PowerService::tick()
{
    // The integer division counts whole seconds, so a tick shorter than 1000 ms would add nothing.
    m_inactivitySec = m_inactivityCounting ? m_inactivitySec + kTickMs / 1000 : 0;
    // Counted down before Process runs, so the tick that reaches 0 also triggers the shutdown.
    if (m_shutdownCountDownSec > 0) {
        m_shutdownCountDownSec = qMax(0, m_shutdownCountDownSec - kTickMs / 1000);
        emit shutdownCountDownSecChanged();
    }
    Process();
}

bool PowerService::lowVoltageShutdown() const
{
    return !m_externalPower && m_lowVoltage;
}

bool PowerService::inactivityShutdown() const
{
    return !m_externalPower && m_inactivityCounting && m_inactivitySec >= kShutdownAfterSec
           && m_settings->inactivityShutdown();
}

bool PowerService::dimming() const
{
    // Measuring holds off dimming only; inactivityShutdown does not look at it.
    return !m_isMeasuring && m_inactivityCounting && m_inactivitySec >= kDimAfterSec && m_settings->displayTimeout();
}

void PowerService::Process()
{
    switch (m_state) {
    case Normal:
        if (lowVoltageShutdown())
            startCountDown(LowVoltageCountDown);
        else if (inactivityShutdown())
            startCountDown(InactivityCountDown);
        else if (dimming()) {
            enterState(Dimmed);
            m_systemControl->setDisplayBrightness(kDimmedPercent);
        }
        break;
    case LowVoltageCountDown:
        if (!lowVoltageShutdown())
            enterState(Normal);
        else
            tryShutdown();
        break;
    case InactivityCountDown:
        if (!inactivityShutdown())
            enterState(Normal);
        else
            tryShutdown();
        break;
    case Dimmed:
        // Stays dimmed only while no shutdown is due; otherwise the brightness is restored first,
        // so the countdown runs on a lit display.
        if (dimming() && !lowVoltageShutdown() && !inactivityShutdown())
            break;
        m_systemControl->setDisplayBrightness(uchar(m_settings->displayBrightness() & 0xff));
        enterState(Normal);
        // Runs again from Normal to start a due countdown at once. It cannot dim again here:
        // either dimming no longer holds or a shutdown condition is checked first.
        Process();
        break;
    }
}

void PowerService::startCountDown(State state)
{
    enterState(state);
    // Each countdown starts in full, whatever an earlier, cancelled one left over.
    m_shutdownCountDownSec = kCountDownSec;
    emit shutdownCountDownSecChanged();
    tryShutdown();
}

void PowerService::enterState(State state)
{
    m_state = state;
    emit isShutDownLowVoltageActiveChanged();
    emit isShutDownInactivityActiveChanged();
}

void PowerService::tryShutdown()
{
    if (m_shutdownCountDownSec > 0)
        return;
    m_shutdownRequested = true;
    // Back to Normal before the request; if the condition still holds at a later Process call, a
    // new countdown begins.
    enterState(Normal);
    m_systemControl->shutdown();
}
