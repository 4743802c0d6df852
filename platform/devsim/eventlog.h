#pragma once
// The simulator's event log: every message in and out and every note, one
// line each: "SEQ MS in|out APP/MSG SIZE HEX" or "SEQ MS note TEXT", where MS
// counts from the log's creation. Payloads above 4 KiB are written as
// "crc32=XXXXXXXX" instead of hex. Keeps the newest `capacity` lines in memory
// and, when a file is set, writes every line there too, flushed. Thread-safe.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace devsim {

class EventLog
{
public:
    static constexpr int HEX_LIMIT = 4096;

    explicit EventLog(size_t capacity);

    // Appends to `path` from now on; false when it cannot be opened.
    bool openFile(const QString &path);

    void message(const char *direction, uint32_t appId, uint32_t msgId, const QByteArray &payload);
    void note(const QString &text);

    // The kept lines with a sequence number of at least `from`.
    QStringList lines(quint64 from = 0) const;
    // The sequence number the next line will get.
    quint64 next() const;
    // The first line from `from` on whose text (after "SEQ MS ") contains
    // `pattern` between word boundaries, waiting up to `timeoutMs`; "" when
    // none came. The calling thread's Qt events keep running meanwhile.
    QString waitFor(const QString &pattern, int timeoutMs, quint64 from = 0) const;

    static QString payloadText(const QByteArray &payload);

private:
    struct Entry
    {
        quint64 seq;
        qint64 ms;
        QString text;
        QString line() const;
    };

    void append(const QString &text);
    static bool matches(const QString &text, const QString &pattern);

    const size_t m_capacity;
    // Standard locks, which the thread sanitizer sees (Qt's it does not).
    mutable std::mutex m_lock;
    mutable std::condition_variable m_grown;
    std::deque<Entry> m_entries;
    quint64 m_next = 1;
    QElapsedTimer m_clock;
    QFile m_file;
};

} // namespace devsim
