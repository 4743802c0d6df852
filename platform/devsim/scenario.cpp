#include "scenario.h"

#include <QRegularExpression>

namespace devsim {

namespace {

constexpr int MAX_STEP_MS = 24 * 3600 * 1000;

struct Builtin
{
    const char *name;
    const char *text;
};

const Builtin BUILTINS[] = {
    {"low-battery",
     "# The battery runs down to the low-voltage limit, then recovers.\n"
     "+0 battery level=30 voltage=11.6 charge=0\n"
     "+1000 battery level=12 voltage=11.25\n"
     "+1000 battery level=5 voltage=11.1\n"
     "+5000 battery level=40 voltage=12.2 charge=1\n"},
};

} // namespace

QString builtinScenario(const QString &name)
{
    for (const Builtin &b : BUILTINS) {
        if (name == QLatin1String(b.name))
            return QString::fromLatin1(b.text);
    }
    return {};
}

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
    m_timer.start(int(m_steps[0].delayMs / m_speed));
}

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
