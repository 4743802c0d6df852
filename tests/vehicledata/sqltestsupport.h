#pragma once
// Helpers for the SQL tests: small SQLite files built by hand. The database
// code writes its diagnostics to the Qt debug stream (see debugcapture.h).

#include "debugcapture.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vyx::test {

// The generated vehicle model database of the build.
QString modelDbFixture();

// Runs each statement on a plain connection to `file` (created when missing)
// and closes it again; fails the test on the first error.
bool execOnFile(const QString &file, const QStringList &statements);

// Rows of `sql` on db, each row's columns joined by "|".
QStringList rows(const QSqlDatabase &db, const QString &sql);

} // namespace vyx::test
