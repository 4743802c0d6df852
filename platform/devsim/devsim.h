#pragma once
// DevSim: the device services behind the broker, for in-process tests and the
// program vyx-devsim. It owns its own broker connection, the roles (sc,
// update, battery, incl, vw, cam, ip), the fault table, the scenario player
// and the event log.
//
// Threads: a DevSim lives on the thread that owns it (in-process users move
// it to a thread of its own, see devsimthread.h) and needs
// that thread's event loop; start() must run there. command(), events(),
// nextSequence() and waitFor() may be called from any thread.
//
// Command lines (command(), the control socket, scenarios), each answered
// "OK[ text]" or "ERR reason":
//   status                         one status text per role
//   role NAME on|off
//   fault NAME ARGS | fault clear [NAME] | fault list   (faulttable.h)
//   scenario NAME|FILE [speed=F] | scenario stop        (scenario.h)
//   events [FROM]                  "OK n", then n event-log lines
//   quit                           finished(0)
//   and the roles' verbs: state N, activity, critical APP ERR (sc);
//   update ... (update); battery k=v...; incl k=v...; camera ... (cam);
//   ip overlay=on|off, measure ... (ip, roles/ipmeasure.h), calib ... (ip,
//   roles/ipcalibration.h)

#include "devsimrole.h"
#include "eventlog.h"
#include "faulttable.h"
#include "msgcatalogue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

namespace devsim {

class BrokerLink;
class ScenarioPlayer;

struct DevSimOptions
{
    // Roles on at start; empty: every role but "update".
    QStringList roles;
    // The system state the sc role reports after (49,1).
    SC_SystemState_t startState = SC_SYSTEM_STATE_IDLE;
    // The broker's socket; empty: quorix::socketPath().
    QString brokerSocket;
    // Also write the event log to this file (appended, flushed per line).
    QString eventLogFile;
    // Created on every simulated reboot (the desktop run restarts the GUI).
    QString rebootMarker;
    // Event-log lines kept in memory.
    size_t logCapacity = 100000;
};

class DevSim : public QObject, private RoleHost
{
    Q_OBJECT

public:
    static constexpr int MAX_LINE = 4096;

    explicit DevSim(DevSimOptions options = {}, QObject *parent = nullptr);
    ~DevSim() override;

    // Names of every role, in table order.
    static QStringList roleNames();
    // Names of the roles on when DevSimOptions::roles is empty.
    static QStringList defaultRoles();

    // On the object's thread: opens the event-log file, connects to the
    // broker and subscribes every pair of the roles and every pair the GUI
    // sends. False with error() set on failure.
    bool start();
    QString error() const { return m_error; }

    // Runs one command line and returns its reply; blocks until the
    // simulator's thread has run it.
    QString command(const QString &line);
    // Event-log lines from sequence number `from` on (0: all kept).
    QStringList events(quint64 from = 0) const { return m_log.lines(from); }
    // The sequence number of the next event: pass it to waitFor() to see
    // only what happens after now.
    quint64 nextSequence() const { return m_log.next(); }
    // The first event line from `from` on that contains `pattern` between
    // blanks (as "in 32/2 1 0a" or "out 32/1 4 03000000"), waiting up to
    // `timeoutMs` while the caller's Qt events keep running; "" on time-out.
    QString waitFor(const QString &pattern, int timeoutMs, quint64 from = 0) const
    {
        return m_log.waitFor(pattern, timeoutMs, from);
    }

signals:
    // `quit` (0) or the broker went away (1, reason in error()).
    void finished(int code);

private:
    struct Slot;
    struct Pending;
    using HubVerb = Reply (DevSim::*)(const QStringList &, bool);

    // RoleHost
    void send(DevSimRole &from, uint32_t appId, uint32_t msgId, const QByteArray &payload) override;
    void note(const QString &text) override;
    void reboot() override;

    Reply run(const QString &line, bool apply);
    Reply verbStatus(const QStringList &words, bool apply);
    Reply verbRole(const QStringList &words, bool apply);
    Reply verbFault(const QStringList &words, bool apply);
    Reply verbScenario(const QStringList &words, bool apply);
    Reply verbEvents(const QStringList &words, bool apply);
    Reply verbQuit(const QStringList &words, bool apply);
    static HubVerb hubVerb(const QString &name);

    Slot *slotOf(const QString &name);
    void received(const sMsgHeader_t &header, const QByteArray &payload);
    void transmit(uint32_t appId, uint32_t msgId, uint32_t sender, const QByteArray &payload);
    void flushDelayed();

    DevSimOptions m_options;
    EventLog m_log;
    FaultTable m_faults;
    std::vector<Slot> m_slots;
    std::deque<Pending> m_delayed;
    QTimer m_delayTimer;
    std::unique_ptr<BrokerLink> m_link;
    std::unique_ptr<ScenarioPlayer> m_player;
    QString m_error;
};

} // namespace devsim
