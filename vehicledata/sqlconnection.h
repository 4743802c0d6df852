#pragma once
// Helpers shared by the databases of the GUI program.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace vyx::sql {

// The SQLite connection registered under `name`, registered now when missing.
// A registration is never replaced: list models keep queries that refer to
// its driver, and removing it would leave them dangling.
QSqlDatabase registeredConnection(const QString &name);

// One debug line: what failed, then the driver's and the database's text.
void logError(const char *what, const QSqlError &error);

// Registers the compiled-in schema files (":/SQL/..."); a static library's
// resources are not registered by themselves. Safe to call repeatedly.
void initSqlResources();

} // namespace vyx::sql
