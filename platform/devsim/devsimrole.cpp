/*
 * Parses the key=value words of a command line. The constructor splits them into pairs, the typed
 * readers look up their key and mark it used, and error() reports what was malformed, out of range
 * or left unread. Call error() after the last reader, since a pair not yet read counts as unknown.
 */
#include "devsimrole.h"

#include <cmath>

namespace devsim {

KeyValues::KeyValues(const QStringList &words)
{
    for (const QString &word : words) {
        const int eq = word.indexOf('=');
        // The first '=' splits: a=b=c gives key a with value b=c, while =5 has no key and is
        // refused.
        if (eq <= 0) {
            m_error = "expected key=value: " + word;
            continue;
        }
        m_pairs.push_back({word.left(eq), word.mid(eq + 1)});
        m_used.push_back(false);
    }
}

const QString *KeyValues::take(const char *key)
{
    // A repeated key matches its first pair only; the second stays unread, so error() refuses the
    // line.
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].first == QLatin1String(key)) {
            m_used[i] = true;
            return &m_pairs[i].second;
        }
    }
    return nullptr;
}

KeyValues &KeyValues::integer(const char *key, qint64 low, qint64 high, qint64 &out)
{
    if (const QString *value = take(key)) {
        bool ok = false;
        const qint64 v = value->toLongLong(&ok);
        if (!ok || v < low || v > high)
            m_error = QString("%1 must be an integer in %2..%3").arg(key).arg(low).arg(high);
        else
            out = v;
    }
    return *this;
}

KeyValues &KeyValues::real(const char *key, double low, double high, double &out)
{
    if (const QString *value = take(key)) {
        bool ok = false;
        const double v = value->toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < low || v > high)
            m_error = QString("%1 must be a number in %2..%3").arg(key).arg(low).arg(high);
        else
            out = v;
    }
    return *this;
}

KeyValues &KeyValues::text(const char *key, QString &out)
{
    if (const QString *value = take(key))
        out = *value;
    return *this;
}

QString KeyValues::error() const
{
    if (!m_error.isEmpty())
        return m_error;
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (!m_used[i])
            return "unknown key " + m_pairs[i].first;
    }
    return {};
}

} // namespace devsim
