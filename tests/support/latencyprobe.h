#pragma once
// How long the calling thread's event loop goes without turning. A precise
// timer ticks every 10 ms on the thread that starts the probe; the longest
// time between two ticks (or from the last tick to now) is the worst stall
// the user would have seen on a screen drawn by that thread. Tests and
// benchmarks run an operation while the probe runs and compare the stall
// with what the screen may afford.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace vyx::test {

class LatencyProbe
{
public:
    static constexpr int kPeriodMs = 10;

    LatencyProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kPeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    // Starts (or starts again) measuring from now; forgets earlier stalls.
    void start()
    {
        m_worst = 0;
        m_ticks = 0;
        m_sinceTick.start();
        m_timer.start();
    }

    void stop()
    {
        tick();
        m_timer.stop();
    }

    // The longest gap between two turns so far, in milliseconds, including
    // the one still open.
    qint64 worstGapMs() const
    {
        return m_timer.isActive() ? std::max(m_worst, m_sinceTick.elapsed()) : m_worst;
    }

    // How often the timer fired: a probe that never ran measured nothing.
    int ticks() const { return m_ticks; }

private:
    void tick()
    {
        m_worst = std::max(m_worst, m_sinceTick.restart());
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_worst = 0;
    int m_ticks = 0;
};

} // namespace vyx::test
