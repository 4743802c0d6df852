#pragma once
// How long the calling thread's event loop goes without turning. A precise
// timer ticks every 10 ms on the thread that starts the probe; the longest
// time between two ticks (or from the last tick to now) is the worst stall
// the user would have seen on a screen drawn by that thread.
//
// Each gap is measured twice: on the wall clock, as benchmarks report it,
// and net of the time the thread waited for a processor (its run-queue
// wait), as tests bound it. On a loaded machine the scheduler keeps a
// thread away for tens of milliseconds now and then; that is no freeze of
// the code under test, while a blocking call (a wait for a process, a lock,
// a sync) still counts in full.

#include "runqueue.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace vyx::test {

// Time since start() on the wall clock and net of the thread's run-queue
// wait. Started and read on the same thread.
class ThreadClock
{
public:
    void start()
    {
        m_wall.start();
        m_waitNs = runQueueWaitNs();
    }

    qint64 wallMs() const { return m_wall.elapsed(); }

    qint64 netMs() const { return (m_wall.nsecsElapsed() - (runQueueWaitNs() - m_waitNs)) / 1000000; }

private:
    QElapsedTimer m_wall;
    qint64 m_waitNs = 0;
};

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
        m_worstWall = 0;
        m_worstNet = 0;
        m_ticks = 0;
        m_sinceTick.start();
        m_timer.start();
    }

    void stop()
    {
        tick();
        m_timer.stop();
    }

    // The longest gap between two turns so far on the wall clock, in
    // milliseconds, including the one still open: what a user would see.
    qint64 worstGapMs() const
    {
        return m_timer.isActive() ? std::max(m_worstWall, m_sinceTick.wallMs()) : m_worstWall;
    }

    // The longest gap so far net of the thread's wait for a processor: what
    // the code itself held the thread. Read on the probe's thread.
    qint64 worstStallMs() const
    {
        return m_timer.isActive() ? std::max(m_worstNet, m_sinceTick.netMs()) : m_worstNet;
    }

    // How often the timer fired: a probe that never ran measured nothing.
    int ticks() const { return m_ticks; }

private:
    void tick()
    {
        m_worstWall = std::max(m_worstWall, m_sinceTick.wallMs());
        m_worstNet = std::max(m_worstNet, m_sinceTick.netMs());
        m_sinceTick.start();
        ++m_ticks;
    }

    QTimer m_timer;
    ThreadClock m_sinceTick;
    qint64 m_worstWall = 0;
    qint64 m_worstNet = 0;
    int m_ticks = 0;
};

} // namespace vyx::test
