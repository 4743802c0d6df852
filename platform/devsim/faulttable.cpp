/*
 * Keeps the active faults as a list with at most one entry per mode and target. command() checks a
 * line in full before it changes the list, so a refused line or a dry run leaves it alone. The
 * query methods search that list by role name or by the text form of a pair.
 */
#include "faulttable.h"

#include "pairs.h"

#include <algorithm>

namespace devsim {

namespace {

enum class Target { Role, Pair };

struct Mode
{
    const char *name;
    Target target;
    bool takesMs;
};

// Target decides how the first argument is checked, and takesMs whether a second one must follow.
const Mode MODES[] = {
    {"mute", Target::Role, false},
    {"ignore", Target::Pair, false},
    {"short", Target::Pair, false},
    {"empty", Target::Pair, false},
    {"delay", Target::Role, true},
};

const Mode *findMode(const QString &name)
{
    for (const Mode &m : MODES) {
        if (name == QLatin1String(m.name))
            return &m;
    }
    return nullptr;
}

constexpr int MAX_DELAY_MS = 3600 * 1000;

} // namespace

QString FaultTable::Fault::text() const
{
    return mode + ' ' + target + (mode == "delay" ? ' ' + QString::number(ms) : QString());
}

Reply FaultTable::command(const QStringList &words, bool apply, const QStringList &roles)
{
    const QString name = words.value(0);
    if (name == "list" && words.size() == 1) {
        QStringList texts;
        for (const Fault &f : m_faults)
            texts << f.text();
        return Reply::done(texts.join("; "));
    }
    if (name == "clear" && words.size() <= 2) {
        // Only an unknown mode is refused; clearing a known one that is not set succeeds.
        if (words.size() == 2 && !findMode(words[1]))
            return Reply::error("unknown fault " + words[1]);
        if (apply) {
            m_faults.erase(std::remove_if(m_faults.begin(), m_faults.end(),
                                          [&](const Fault &f) { return words.size() == 1 || f.mode == words[1]; }),
                           m_faults.end());
        }
        return Reply::done();
    }
    const Mode *mode = findMode(name);
    if (!mode)
        return Reply::error("unknown fault " + name);
    // The count includes the mode's name: "delay ROLE 50" has three words, "mute ROLE" two.
    if (words.size() != (mode->takesMs ? 3 : 2))
        return Reply::error(QString("usage: fault %1 %2%3").arg(name, mode->target == Target::Role ? "ROLE" : "APP/MSG",
                                                               mode->takesMs ? " MS" : ""));
    QString target = words[1];
    if (mode->target == Target::Role && !roles.contains(target))
        return Reply::error("unknown role " + target);
    if (mode->target == Target::Pair) {
        const auto pair = parsePair(target);
        if (!pair)
            return Reply::error("unknown pair " + target);
        // Stored in the spelling of pairText(), because ignored() and shape() compare against
        // exactly that text.
        target = pairText(pair->appId, pair->msgId);
    }
    int ms = 0;
    if (mode->takesMs) {
        bool ok = false;
        ms = words[2].toInt(&ok);
        if (!ok || ms < 0 || ms > MAX_DELAY_MS)
            return Reply::error(QString("MS must be an integer in 0..%1").arg(MAX_DELAY_MS));
    }
    if (apply) {
        // A new fault replaces the one with the same mode and target: after a delay of 50 and then
        // 200 for one role, only 200 remains.
        m_faults.erase(std::remove_if(m_faults.begin(), m_faults.end(),
                                      [&](const Fault &f) { return f.mode == name && f.target == target; }),
                       m_faults.end());
        m_faults.push_back({name, target, ms});
    }
    return Reply::done();
}

const FaultTable::Fault *FaultTable::find(const QString &mode, const QString &target) const
{
    for (const Fault &f : m_faults) {
        if (f.mode == mode && f.target == target)
            return &f;
    }
    return nullptr;
}

bool FaultTable::muted(const QString &role) const
{
    return find("mute", role);
}

int FaultTable::delayMs(const QString &role) const
{
    const Fault *f = find("delay", role);
    // 0 stands both for no delay fault and for one set to 0 ms.
    return f ? f->ms : 0;
}

bool FaultTable::ignored(uint32_t appId, uint32_t msgId) const
{
    return find("ignore", pairText(appId, msgId));
}

QByteArray FaultTable::shape(uint32_t appId, uint32_t msgId, const QByteArray &payload) const
{
    const QString pair = pairText(appId, msgId);
    // Tested first, so "empty" wins when a pair has both faults.
    if (find("empty", pair))
        return {};
    if (find("short", pair)) {
        const PairInfo *info = findPair(appId, msgId);
        // Cuts relative to the record, not the payload: with a record of 8 bytes, a payload of 12
        // leaves as 7. A pair without an entry loses the last byte of its payload, and max() keeps
        // an empty one at 0.
        const int size = info ? int(info->recordSize) : payload.size();
        return payload.left(std::max(0, size - 1));
    }
    return payload;
}

} // namespace devsim
