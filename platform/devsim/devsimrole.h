#pragma once
// One simulated device service. A role names the pairs it receives, handles
// them, offers command verbs and a status line, and starts afresh on a
// simulated reboot. It sends only through its RoleHost (the hub), which
// applies the fault table and writes the event log; roles never call each
// other: what one sends reaches another only through the broker.

#include "msgheader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <cstring>
#include <utility>

namespace devsim {

class DevSimRole;

// The answer to a command line: "OK[ text]" or "ERR text".
struct Reply
{
    bool ok = true;
    QString text;
    static Reply done(const QString &text = {}) { return {true, text}; }
    static Reply error(const QString &text) { return {false, text}; }
    QString line() const { return ok ? (text.isEmpty() ? "OK" : "OK " + text) : "ERR " + text; }
};

class RoleHost
{
public:
    virtual ~RoleHost() = default;
    // Sends a message for `from` (faults and log apply).
    virtual void send(DevSimRole &from, uint32_t appId, uint32_t msgId, const QByteArray &payload) = 0;
    // Writes a note into the event log.
    virtual void note(const QString &text) = 0;
    // Simulates a device restart: every role's reboot hook runs.
    virtual void reboot() = 0;
};

using Pair = std::pair<uint32_t, uint32_t>;

class DevSimRole : public QObject
{
public:
    explicit DevSimRole(RoleHost &host) : m_host(host) {}

    virtual QString name() const = 0;
    // The sender word of this role's messages.
    virtual uint32_t senderWord() const { return QUORIX_SENDER_GUI; }
    virtual QVector<Pair> pairs() const = 0;
    // A message of one of pairs(), at least as long as its record.
    virtual void handle(uint32_t appId, uint32_t msgId, const QByteArray &payload) = 0;
    // First words of the command lines this role takes.
    virtual QStringList verbs() const { return {}; }
    // Runs (apply) or only checks a command line of one of verbs(); a refused
    // line changes nothing.
    virtual Reply verb(const QStringList &, bool) { return Reply::error("unknown verb"); }
    virtual QString status() const = 0;
    // Back to the state after power-on.
    virtual void reboot() = 0;

protected:
    template<typename T>
    void send(uint32_t appId, uint32_t msgId, const T &record)
    {
        m_host.send(*this, appId, msgId, QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record)));
    }
    void sendEmpty(uint32_t appId, uint32_t msgId) { m_host.send(*this, appId, msgId, {}); }
    template<typename T>
    static T recordOf(const QByteArray &payload)
    {
        T record{};
        std::memcpy(&record, payload.constData(), sizeof record);
        return record;
    }

    RoleHost &m_host;
};

// Reads "key=value" words into typed values; every key must be known and
// every value in range. Values are written only to the caller's copies, so a
// refused line changes nothing.
class KeyValues
{
public:
    explicit KeyValues(const QStringList &words);
    KeyValues &integer(const char *key, qint64 low, qint64 high, qint64 &out);
    KeyValues &real(const char *key, double low, double high, double &out);
    KeyValues &text(const char *key, QString &out);
    // Empty when every word was read and valid, else the reason.
    QString error() const;

private:
    const QString *take(const char *key);

    QVector<std::pair<QString, QString>> m_pairs;
    QVector<bool> m_used;
    QString m_error;
};

} // namespace devsim
