/*
 * Turns a scenario text into a list of delays and commands, and plays that list on a timer.
 * parseScenario accepts a text only when each command line passes the caller's check, and the
 * player takes such steps as they are, without checking them again. Playing is a chain: the
 * single-shot timer fires, next() runs one command and then arms the timer for the following one,
 * and the finished callback ends the chain. The timer being active is what counts as playing.
 */
#include "scenario.h"

#include <QRegularExpression>

namespace devsim {

namespace {

// One day, 86,400,000 ms, which an int still holds.
constexpr int MAX_STEP_MS = 24 * 3600 * 1000;

struct Builtin
{
    const char *name;
    const char *text;
};

// Each delay counts from the line before it, so low-battery reaches its last step after 0 + 1000 +
// 1000 + 5000 = 7000 ms.
const Builtin BUILTINS[] = {
    {"low-battery",
     "# The battery runs down to the low-voltage limit, then recovers.\n"
     "+0 battery level=30 voltage=11.6 charge=0\n"
     "+1000 battery level=12 voltage=11.25\n"
     "+1000 battery level=5 voltage=11.1\n"
     "+5000 battery level=40 voltage=12.2 charge=1\n"},
    {"low-voltage",
     "# On battery alone the voltage falls below the shut-down limit (11.2 V).\n"
     "+0 battery charge=0 current=-0.6 voltage=11.6 level=30\n"
     "+2000 battery voltage=11.5 level=24\n"
     "+2000 battery voltage=11.4 level=19\n"
     "+2000 battery voltage=11.3 level=14\n"
     "+2000 battery voltage=11.2 level=11\n"
     "+2000 battery voltage=11.15 level=8\n"},
    {"charging",
     "# Plugged in: the battery charges from 40 % to full.\n"
     "+0 battery charge=1 current=1.2 voltage=12.6 level=40\n"
     "+2000 battery level=55\n"
     "+2000 battery level=70\n"
     "+2000 battery level=85\n"
     "+2000 battery level=100\n"},
    {"tilt",
     "# The device tilts past the niveau limits of 2.0 % (1.146 degrees) and back,\n"
     "# pitch to 1.5 and -1.5 degrees, roll to 1.2 degrees.\n"
     "+0 incl pitch=0 roll=0\n"
     "+1500 incl pitch=0.5 roll=0.4\n"
     "+1500 incl pitch=1.0 roll=0.8\n"
     "+1500 incl pitch=1.5 roll=1.2\n"
     "+1500 incl pitch=1.0 roll=0.8\n"
     "+1500 incl pitch=0.5 roll=0.4\n"
     "+1500 incl pitch=0 roll=0\n"
     "+1500 incl pitch=-0.5\n"
     "+1500 incl pitch=-1.0\n"
     "+1500 incl pitch=-1.5\n"
     "+1500 incl pitch=-1.0\n"
     "+1500 incl pitch=-0.5\n"
     "+1500 incl pitch=0\n"},
    {"adjust",
     "# A low beam being adjusted: out of the tolerance window, in after 8 s.\n"
     "# Picture and measured values move together.\n"
     "+0 camera beam pitch=-2.25 yaw=0.75\n"
     "+0 measure pitch=-2.25 yaw=0.75\n"
     "+4000 camera beam pitch=-1.75 yaw=0.5\n"
     "+0 measure pitch=-1.75 yaw=0.5\n"
     "+4000 camera beam pitch=-1.25 yaw=0.25\n"
     "+0 measure pitch=-1.25 yaw=0.25\n"},
};

} // namespace

// The name must match exactly, including case.
QString builtinScenario(const QString &name)
{
    for (const Builtin &b : BUILTINS) {
        if (name == QLatin1String(b.name))
            return QString::fromLatin1(b.text);
    }
    return {};
}

// Stops at the first bad line. The steps accepted before it stay in the list, so the caller must
// use the list only after a true result.
bool parseScenario(const QString &text, const std::function<Reply(const QString &)> &check,
                   QVector<ScenarioStep> &steps, QString &error)
{
    static const QRegularExpression stepLine("^\\+(\\d+)\\s+(\\S.*)$");
    steps.clear();
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QRegularExpressionMatch m = stepLine.match(line);
        bool ok = m.hasMatch();
        // toInt clears ok for digits that overflow an int, so such a delay is rejected like a
        // malformed line.
        const int delay = ok ? m.captured(1).toInt(&ok) : 0;
        if (!ok || delay > MAX_STEP_MS) {
            error = QString("line %1: expected +MS COMMAND").arg(i + 1);
            return false;
        }
        const Reply r = check(m.captured(2));
        if (!r.ok) {
            error = QString("line %1: %2").arg(i + 1).arg(r.text);
            return false;
        }
        steps.push_back({delay, m.captured(2)});
    }
    return true;
}

ScenarioPlayer::ScenarioPlayer(Runner run, Finished finished)
    : m_run(std::move(run)), m_finished(std::move(finished)), m_timer(this)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { next(); });
}

// Starting the timer again cancels the pending step of an earlier scenario, whose finished
// callback is then not called. An empty list finishes at once, inside this call.
void ScenarioPlayer::play(const QString &name, const QVector<ScenarioStep> &steps, double speed)
{
    m_name = name;
    m_steps = steps;
    m_speed = speed;
    m_at = 0;
    if (m_steps.isEmpty()) {
        m_timer.stop();
        m_finished(m_name);
        return;
    }
    // The speed must be above zero. A delay of 1500 ms at speed 2 becomes 750 ms, and fractions of
    // a millisecond are cut off.
    m_timer.start(int(m_steps[0].delayMs / m_speed));
}

// Ends playing without calling the finished callback.
bool ScenarioPlayer::stop()
{
    const bool was = m_timer.isActive();
    m_timer.stop();
    return was;
}

void ScenarioPlayer::next()
{
    // The next delay counts from the end of this command, so what the command
    // sent is at least that delay before what the next one sends.
    m_run(m_steps[m_at++].command);
    if (m_at < m_steps.size())
        m_timer.start(int(m_steps[m_at].delayMs / m_speed));
    else
        m_finished(m_name);
}

} // namespace devsim
