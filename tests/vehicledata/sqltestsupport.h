#pragma once
// Helpers for the SQL tests: capture of the Qt debug stream (where the
// database code writes its diagnostics) and small SQLite files built by hand.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vyx::test {

// Collects every Qt debug/warning message while it lives.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    QStringList messages() const;
    // True when a message contains `fragment`.
    bool contains(const QString &fragment) const;
    void clear();
};

// The generated vehicle model database of the build.
QString modelDbFixture();

// Runs each statement on a plain connection to `file` (created when missing)
// and closes it again; fails the test on the first error.
bool execOnFile(const QString &file, const QStringList &statements);

// Rows of `sql` on db, each row's columns joined by "|".
QStringList rows(const QSqlDatabase &db, const QString &sql);

} // namespace vyx::test
