/*
 * Runs a set of simulated roles behind one broker connection and executes text commands on them. A
 * frame from the broker passes received(), which logs it, applies the faults and the size check,
 * and gives it to the roles that are on and list its pair. What a role sends passes send(), where
 * faults can mute, reshape or delay it, and reaches the link through transmit(), at once or from
 * the m_delayed queue. command() brings a line to this object's thread, and run() finds the hub
 * verb or role that answers it. The constructor builds the roles, but start() must succeed before
 * messages flow.
 */
#include "devsim.h"

#include "brokerlink.h"
#include "happensbefore.h"
#include "pairs.h"
#include "roles.h"
#include "scenario.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace devsim {

struct DevSim::Slot
{
    std::unique_ptr<DevSimRole> role;
    // A role that is off keeps its object and its subscriptions; it just gets no messages, sends
    // none and has its verbs refused.
    bool on;
};

// A message waiting for its time. Payload and sender word are fixed when the role sends, so a
// fault changed later does not alter it. The role's name lets send() see that this role still has
// messages waiting.
struct DevSim::Pending
{
    QDeadlineTimer due;
    uint32_t appId;
    uint32_t msgId;
    uint32_t sender;
    QByteArray payload;
    QString role;
};

namespace {

const char HELLO_NAME[] = "vyx-devsim";

} // namespace

DevSim::DevSim(DevSimOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_log(m_options.logCapacity), m_delayTimer(this)
{
    // Every QObject part has this object as parent, so moveToThread takes it along.
    for (const RoleRow *row = roleTable(); row->name; ++row) {
        // A list of roles in the options replaces the defaults completely; it does not add to
        // them.
        const bool on = m_options.roles.isEmpty() ? row->onByDefault
                                                  : m_options.roles.contains(QLatin1String(row->name));
        m_slots.push_back({row->make(*this, m_options), on});
        m_slots.back().role->setParent(this);
    }
    // One timer serves the whole queue: it is armed for the front message and armed again after
    // each flush.
    m_delayTimer.setSingleShot(true);
    m_delayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_delayTimer, &QTimer::timeout, this, &DevSim::flushDelayed);
    m_player = std::make_unique<ScenarioPlayer>(
        [this](const QString &line) {
            note("scenario " + line);
            // The line was checked when the scenario was loaded, but the state may have changed
            // since, so it can still be refused here.
            const Reply r = run(line, true);
            if (!r.ok)
                note("scenario refused: " + r.text);
        },
        [this](const QString &name) { note("scenario " + name + " done"); });
    m_player->setParent(this);
}

// Members go before the QObject base, so owned children leave it first.
DevSim::~DevSim() = default;

QStringList DevSim::roleNames()
{
    QStringList names;
    for (const RoleRow *row = roleTable(); row->name; ++row)
        names << QLatin1String(row->name);
    return names;
}

QStringList DevSim::defaultRoles()
{
    QStringList names;
    for (const RoleRow *row = roleTable(); row->name; ++row) {
        if (row->onByDefault)
            names << QLatin1String(row->name);
    }
    return names;
}

// Gives null for an unknown name. The pointer stays good because slots are added only in the
// constructor.
DevSim::Slot *DevSim::slotOf(const QString &name)
{
    for (Slot &slot : m_slots) {
        if (slot.role->name() == name)
            return &slot;
    }
    return nullptr;
}

bool DevSim::start()
{
    // The log opens before the link, since the link can deliver frames while it is still
    // connecting.
    if (!m_options.eventLogFile.isEmpty() && !m_log.openFile(m_options.eventLogFile)) {
        m_error = "cannot write the event log " + m_options.eventLogFile;
        return false;
    }
    std::vector<uint64_t> keys;
    // What the GUI sends is subscribed even if no role takes it, so it still shows up in the event
    // log. An app id of 0 ends the table.
    for (const PairInfo *p = pairTable(); p->appId; ++p) {
        if (p->sentByGui)
            keys.push_back(quorix::pairKey(p->appId, p->msgId));
    }
    // Roles that are off are included, so "role NAME on" works later without a new subscription.
    for (const Slot &slot : m_slots) {
        for (const Pair &pair : slot.role->pairs())
            keys.push_back(quorix::pairKey(pair.first, pair.second));
    }
    // unique() removes only equal neighbours, so the keys must be sorted first. Several roles may
    // list the same pair.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<uint32_t> words;
    // The upper half goes first, as the link expects app id before msg id: the key
    // 0x0000000700000003 gives the words 7 and 3.
    for (uint64_t key : keys) {
        words.push_back(uint32_t(key >> 32));
        words.push_back(uint32_t(key));
    }
    // The link is stored before open() is called, because its handlers can already run during the
    // handshake.
    m_link = std::make_unique<BrokerLink>(
        [this](const sMsgHeader_t &header, const QByteArray &payload) { received(header, payload); },
        [this](const QString &reason) {
            m_error = reason;
            note("broker gone: " + reason);
            m_player->stop();
            emit finished(1);
        });
    const std::string socket = m_options.brokerSocket.isEmpty() ? quorix::socketPath()
                                                                : m_options.brokerSocket.toStdString();
    if (!m_link->open(socket, HELLO_NAME, words)) {
        m_error = m_link->error();
        return false;
    }
    QStringList on;
    for (const Slot &slot : m_slots) {
        if (slot.on)
            on << slot.role->name();
    }
    note("started, roles " + on.join(','));
    return true;
}

void DevSim::received(const sMsgHeader_t &header, const QByteArray &payload)
{
    // Logged before any check, so ignored and short messages also appear as received.
    m_log.message("in", header.appId, header.msgId, payload);
    const QString pair = pairText(header.appId, header.msgId);
    if (m_faults.ignored(header.appId, header.msgId)) {
        note("ignored " + pair);
        return;
    }
    const PairInfo *info = findPair(header.appId, header.msgId);
    // Lets roles read a whole record without checking the size first. With a record size of 16, a
    // payload of 12 bytes stops here and one of 20 passes. A pair missing from the table has no
    // size to check.
    if (info && uint32_t(payload.size()) < info->recordSize) {
        note(QString("%1 short: %2 of %3 bytes, not handed on").arg(pair).arg(payload.size()).arg(info->recordSize));
        return;
    }
    // Every role that is on and lists the pair gets the message, in slot order.
    for (Slot &slot : m_slots) {
        if (slot.on && slot.role->pairs().contains({header.appId, header.msgId}))
            slot.role->handle(header.appId, header.msgId, payload);
    }
}

void DevSim::send(DevSimRole &from, uint32_t appId, uint32_t msgId, const QByteArray &payload)
{
    const QString role = from.name();
    Slot *slot = slotOf(role);
    // Before start() there is no link, so a message sent that early is dropped without a note, as
    // is one from a role that is off.
    if (!slot || !slot->on || !m_link)
        return;
    if (m_faults.muted(role)) {
        // The note shows the payload as the role sent it, before any reshaping.
        note(QString("muted %1 %2 %3").arg(role, pairText(appId, msgId)).arg(EventLog::payloadText(payload)));
        return;
    }
    const QByteArray shaped = m_faults.shape(appId, msgId, payload);
    const int delay = m_faults.delayMs(role);
    // A role whose delay is back at 0 must still queue while older messages of its own wait, or
    // the new one would overtake them.
    const bool queued = std::any_of(m_delayed.begin(), m_delayed.end(),
                                    [&](const Pending &p) { return p.role == role; });
    if (delay > 0 || queued) {
        // Behind the role's earlier delayed sends, never before them.
        QDeadlineTimer due(delay, Qt::PreciseTimer);
        // Keeps due times in ascending order from front to back, which flushDelayed() relies on.
        // If the last message is due in 500 ms, a new one with a delay of 100 ms also waits 500
        // ms, even if it comes from another role.
        if (!m_delayed.empty() && m_delayed.back().due.deadlineNSecs() > due.deadlineNSecs())
            due = m_delayed.back().due;
        m_delayed.push_back({due, appId, msgId, from.senderWord(), shaped, role});
        // A running timer is already set for the front message, and new ones only join at the
        // back.
        if (!m_delayTimer.isActive())
            m_delayTimer.start(int(m_delayed.front().due.remainingTime()));
        return;
    }
    transmit(appId, msgId, from.senderWord(), shaped);
}

void DevSim::transmit(uint32_t appId, uint32_t msgId, uint32_t sender, const QByteArray &payload)
{
    // Logged only after the link has taken the frame, so an "out" entry means that it was written.
    if (m_link->send(appId, msgId, sender, payload))
        m_log.message("out", appId, msgId, payload);
}

void DevSim::flushDelayed()
{
    while (!m_delayed.empty() && m_delayed.front().due.hasExpired()) {
        // Copied and removed before sending, so whatever a failed send sets off does not find the
        // message still queued.
        const Pending p = m_delayed.front();
        m_delayed.pop_front();
        transmit(p.appId, p.msgId, p.sender, p.payload);
    }
    // The front message is the earliest one left, so the timer needs to wait only for that.
    if (!m_delayed.empty())
        m_delayTimer.start(int(m_delayed.front().due.remainingTime()));
}

void DevSim::note(const QString &text)
{
    m_log.note(text);
}

void DevSim::reboot()
{
    note("reboot");
    // Old messages must not arrive after the reboot. Clearing comes before the roles restart, so
    // anything they send while restarting is kept.
    m_delayed.clear();
    m_delayTimer.stop();
    for (Slot &slot : m_slots)
        slot.role->reboot();
    // Opening for writing creates or empties the marker, so its existence is the signal and it has
    // no content.
    if (!m_options.rebootMarker.isEmpty()) {
        QFile marker(m_options.rebootMarker);
        if (marker.open(QIODevice::WriteOnly))
            note("wrote " + m_options.rebootMarker);
    }
}

QString DevSim::command(const QString &line)
{
    // On the object's own thread the line runs directly, because a blocking call to the same
    // thread would wait for itself.
    if (QThread::currentThread() == thread())
        return run(line, true).line();
    QString reply;
    vyx::hb::invokeBlocking(this, [&] { reply = run(line, true).line(); });
    return reply;
}

// Null means that the word is no hub verb. run() asks here first, so a hub verb hides a role verb
// of the same name.
DevSim::HubVerb DevSim::hubVerb(const QString &name)
{
    static const struct
    {
        const char *name;
        HubVerb run;
    } VERBS[] = {
        {"status", &DevSim::verbStatus},   {"role", &DevSim::verbRole},     {"fault", &DevSim::verbFault},
        {"scenario", &DevSim::verbScenario}, {"events", &DevSim::verbEvents}, {"quit", &DevSim::verbQuit},
    };
    for (const auto &v : VERBS) {
        if (name == QLatin1String(v.name))
            return v.run;
    }
    return nullptr;
}

// With `apply` false a line is only checked, which is how a scenario's steps are tested before it
// starts.
Reply DevSim::run(const QString &line, bool apply)
{
    if (line.size() > MAX_LINE)
        return Reply::error(QString("line longer than %1 bytes").arg(MAX_LINE));
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return Reply::error("empty line");
    // Hub verbs get the words behind the verb, while role verbs get the whole list with the verb
    // in front.
    if (const HubVerb verb = hubVerb(words[0]))
        return (this->*verb)(words.mid(1), apply);
    // The first role that lists the verb decides. If it is off, the line is refused and no later
    // role is tried.
    for (Slot &slot : m_slots) {
        if (!slot.role->verbs().contains(words[0]))
            continue;
        if (!slot.on)
            return Reply::error("role " + slot.role->name() + " is off");
        return slot.role->verb(words, apply);
    }
    return Reply::error("unknown verb " + words[0]);
}

Reply DevSim::verbStatus(const QStringList &words, bool)
{
    if (!words.isEmpty())
        return Reply::error("usage: status");
    QStringList texts;
    for (const Slot &slot : m_slots)
        texts << slot.role->name() + (slot.on ? ": " + slot.role->status() : QString(": off"));
    if (!m_player->playing().isEmpty())
        texts << "scenario: " + m_player->playing();
    return Reply::done(texts.join("; "));
}

Reply DevSim::verbRole(const QStringList &words, bool apply)
{
    // The lookup waits for the right word count, so words[0] is not read from an empty list. The
    // usage test comes first, which leaves null to mean an unknown name.
    Slot *slot = words.size() == 2 ? slotOf(words[0]) : nullptr;
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
        return Reply::error("usage: role NAME on|off");
    if (!slot)
        return Reply::error("unknown role " + words[0]);
    const bool on = words[1] == "on";
    // Only a real change acts, so repeating "on" does not restart a running role. One that is
    // switched on begins from its reboot state.
    if (apply && slot->on != on) {
        slot->on = on;
        if (on)
            slot->role->reboot();
        note("role " + words[0] + ' ' + words[1]);
    }
    return Reply::done();
}

Reply DevSim::verbFault(const QStringList &words, bool apply)
{
    const Reply r = m_faults.command(words, apply, roleNames());
    // "list" changes nothing, so it is kept out of the event log.
    if (apply && r.ok && words.value(0) != "list")
        note("fault " + words.join(' '));
    return r;
}

Reply DevSim::verbScenario(const QStringList &words, bool apply)
{
    // "stop" alone is always the command, and it succeeds even when nothing is playing.
    if (words.size() == 1 && words[0] == "stop") {
        if (apply && m_player->stop())
            note("scenario stopped");
        return Reply::done();
    }
    if (words.isEmpty() || words.size() > 2)
        return Reply::error("usage: scenario NAME|FILE [speed=F] | scenario stop");
    if (!apply)
        return Reply::error("a scenario cannot start a scenario");
    double speed = 1.0;
    const QString error = KeyValues(words.mid(1)).real("speed", 0.01, 1000, speed).error();
    if (!error.isEmpty())
        return Reply::error(error);
    QString text = builtinScenario(words[0]);
    // Null, unlike empty, means that no built-in scenario has this name. A built-in one therefore
    // wins over a file of the same name.
    if (text.isNull()) {
        QFile file(words[0]);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return Reply::error("no scenario or readable file " + words[0]);
        text = QString::fromUtf8(file.readAll());
    }
    QVector<ScenarioStep> steps;
    QString parseError;
    const auto check = [this](const QString &command) {
        // Skipping empty sections finds the verb behind leading spaces, just as the split in run()
        // does, so "  quit" is refused too.
        const QString verb = command.section(' ', 0, 0, QString::SectionSkipEmpty);
        if (verb == "quit" || verb == "scenario")
            return Reply::error(verb + " is not allowed in a scenario");
        return run(command, false);
    };
    // The whole text is checked before play() is called, so one bad line keeps every step from
    // running.
    if (!parseScenario(text, check, steps, parseError))
        return Reply::error(words[0] + ' ' + parseError);
    note("scenario " + words[0] + " started");
    m_player->play(words[0], steps, speed);
    return Reply::done(QString("%1 steps").arg(steps.size()));
}

Reply DevSim::verbEvents(const QStringList &words, bool)
{
    bool ok = true;
    // Without an argument the listing starts at 0. Text that is no unsigned number, such as "abc",
    // clears `ok` and gives the usage error.
    const quint64 from = words.isEmpty() ? 0 : words[0].toULongLong(&ok);
    if (!ok || words.size() > 1)
        return Reply::error("usage: events [FROM]");
    const QStringList lines = m_log.lines(from);
    // The count comes first, so a client knows how many lines follow: two events give "2", then
    // the two lines.
    return Reply::done(QString::number(lines.size()) + (lines.isEmpty() ? QString() : '\n' + lines.join('\n')));
}

Reply DevSim::verbQuit(const QStringList &words, bool apply)
{
    if (!words.isEmpty())
        return Reply::error("usage: quit");
    if (apply) {
        note("quit");
        // After the reply has gone out.
        QMetaObject::invokeMethod(this, vyx::hb::handOff([this] { emit finished(0); }), Qt::QueuedConnection);
    }
    return Reply::done();
}

} // namespace devsim
