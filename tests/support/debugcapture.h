#pragma once
// Collects what the code under test writes to the Qt message stream (its
// diagnostics) while the object lives; every message is still passed on to
// the handler that was installed before.

#include <QString>
#include <QStringList>

namespace vyx::test {

class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    // Every message, in order.
    QStringList messages() const;
    // The debug and info messages.
    QStringList lines() const;
    // Warnings and worse.
    QStringList warnings() const;
    // True when a message contains `fragment`.
    bool contains(const QString &fragment) const;
    // True when a debug or info message is exactly `line`.
    bool hasLine(const QString &line) const;
    void clear();
};

} // namespace vyx::test
