#pragma once
// Scenarios: timed command lines. Each line is "+MS COMMAND" (COMMAND runs MS
// after the previous line); "#" starts a comment line; blank lines are
// skipped. A scenario is a built-in name or a file.

#include "devsimrole.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

namespace devsim {

struct ScenarioStep
{
    int delayMs;
    QString command;
};

// Parses a scenario text; on a bad line returns false with `error` naming it.
// `check` validates each command line (its Reply error is the reason).
bool parseScenario(const QString &text, const std::function<Reply(const QString &)> &check,
                   QVector<ScenarioStep> &steps, QString &error);

// The text of the built-in scenario `name`, or a null string.
QString builtinScenario(const QString &name);

// Plays steps one after another on a timer of the calling thread.
class ScenarioPlayer : public QObject
{
public:
    using Runner = std::function<void(const QString &command)>;
    using Finished = std::function<void(const QString &name)>;

    ScenarioPlayer(Runner run, Finished finished);
    // Replaces any scenario that is playing; `speed` divides the delays.
    void play(const QString &name, const QVector<ScenarioStep> &steps, double speed);
    // True when one was playing.
    bool stop();
    QString playing() const { return m_timer.isActive() ? m_name : QString(); }

private:
    void next();

    Runner m_run;
    Finished m_finished;
    QTimer m_timer;
    QString m_name;
    QVector<ScenarioStep> m_steps;
    int m_at = 0;
    double m_speed = 1.0;
};

} // namespace devsim
