#include "debugcapture.h"

#include <algorithm>
#include <mutex>

namespace vyx::test {

namespace {

struct Message
{
    bool isWarning;
    QString text;
};

// A std::mutex rather than a QMutex: ThreadSanitizer sees its ordering, while
// QMutex waits inside Qt, which is not built for the sanitizer.
std::mutex s_lock;
QList<Message> s_messages;
QtMessageHandler s_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_messages.append({type != QtDebugMsg && type != QtInfoMsg, text});
        previous = s_previous;
    }
    if (previous)
        previous(type, context, text);
}

enum class Kind { All, Lines, Warnings };

QStringList select(Kind kind)
{
    std::lock_guard<std::mutex> lock(s_lock);
    QStringList texts;
    for (const Message &m : qAsConst(s_messages)) {
        if (kind == Kind::All || m.isWarning == (kind == Kind::Warnings))
            texts << m.text;
    }
    return texts;
}

} // namespace

DebugCapture::DebugCapture()
{
    clear();
    // Under the lock: another thread's message may reach collect() as soon
    // as it is installed, and must find the handler it replaced.
    std::lock_guard<std::mutex> lock(s_lock);
    s_previous = qInstallMessageHandler(collect);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(s_previous);
}

QStringList DebugCapture::messages() const
{
    return select(Kind::All);
}

QStringList DebugCapture::lines() const
{
    return select(Kind::Lines);
}

QStringList DebugCapture::warnings() const
{
    return select(Kind::Warnings);
}

bool DebugCapture::contains(const QString &fragment) const
{
    const QStringList all = messages();
    return std::any_of(all.begin(), all.end(), [&](const QString &m) { return m.contains(fragment); });
}

bool DebugCapture::hasLine(const QString &line) const
{
    return lines().contains(line);
}

void DebugCapture::clear()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_messages.clear();
}

} // namespace vyx::test
