/*
 * Numbers and timestamps each line, keeps the newest ones in memory and copies them to a file if
 * one is open. message() and note() build the text and hand it to append(), which stores it and
 * wakes the threads in waitFor(). One mutex guards entries, counter and file, so the file has the
 * same order as memory.
 */
#include "eventlog.h"

#include "pairs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <zlib.h>

#include <chrono>

namespace devsim {

EventLog::EventLog(size_t capacity) : m_capacity(capacity ? capacity : 1)
{
    m_clock.start();
}

bool EventLog::openFile(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_file.close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

QString EventLog::payloadText(const QByteArray &payload)
{
    // A payload of 4096 bytes is still written as hex; 4097 bytes give a checksum of eight
    // zero-padded digits.
    if (payload.size() > HEX_LIMIT) {
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size()));
        return QString("crc32=%1").arg(qulonglong(crc), 8, 16, QChar('0'));
    }
    return QString::fromLatin1(payload.toHex());
}

void EventLog::message(const char *direction, uint32_t appId, uint32_t msgId, const QByteArray &payload)
{
    QString text = QString("%1 %2 %3").arg(direction, pairText(appId, msgId)).arg(payload.size());
    if (!payload.isEmpty())
        text += ' ' + payloadText(payload);
    append(text);
}

void EventLog::note(const QString &text)
{
    append("note " + text);
}

QString EventLog::Entry::line() const
{
    return QString("%1 %2 %3").arg(seq).arg(ms).arg(text);
}

void EventLog::append(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.push_back({m_next++, m_clock.elapsed(), text});
    if (m_entries.size() > m_capacity)
        m_entries.pop_front();
    if (m_file.isOpen()) {
        m_file.write((m_entries.back().line() + '\n').toUtf8());
        m_file.flush();
    }
    // Waiters may look for different patterns, so all of them are woken.
    m_grown.notify_all();
}

QStringList EventLog::lines(quint64 from) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    QStringList out;
    for (const Entry &e : m_entries) {
        if (e.seq >= from)
            out << e.line();
    }
    return out;
}

quint64 EventLog::next() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_next;
}

bool EventLog::matches(const QString &text, const QString &pattern)
{
    // Tries each occurrence until one has a blank or the text's end on both sides: "in 32/2 1"
    // matches "in 32/2 1 0a" but not "in 32/2 16".
    for (int at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + 1)) {
        const int end = at + pattern.size();
        if ((at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' '))
            return true;
    }
    return false;
}

QString EventLog::waitFor(const QString &pattern, int timeoutMs, quint64 from) const
{
    const QDeadlineTimer deadline(timeoutMs);
    quint64 checked = from;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            for (const Entry &e : m_entries) {
                if (e.seq >= checked && matches(e.text, pattern))
                    return e.line();
            }
            // Everything below m_next has been tested, so the next pass starts there; a later
            // `from` stays in force.
            checked = std::max(checked, m_next);
            // Checked after the scan, so a timeout of 0 still looks once through the kept lines.
            if (deadline.hasExpired())
                return {};
            // Short waits, so the caller's own events are served in between.
            m_grown.wait_for(lock, std::chrono::milliseconds(std::min<qint64>(deadline.remainingTime(), 5)));
        }
        // The lock is released by now, so event handlers run here may write to the log themselves.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace devsim
