#pragma once
// The vehicle model database: the read-only SQLite file of makes, series,
// models, beam types and type numbers that comes with the device. It lives in
// Qt's connection registry under the name "qxd" for the whole run.

#include <QSqlDatabase>
#include <QString>

class ModelDatabase
{
public:
    // Registers "qxd" for fileName (or reuses the registration) and opens it
    // read-only; logs the SQLite version and driver features. False, with a
    // logged error, when the file cannot be opened (a missing file included:
    // nothing is created).
    bool open(const QString &fileName);

    // The registered "qxd" connection (invalid before the first open).
    static QSqlDatabase database();

    // Closes "qxd"; the registration stays, so queries of list models that
    // still refer to it stay safe to destroy.
    void close();

    static constexpr const char *kConnectionName = "qxd";

private:
    static void logDriverFeatures(const QSqlDatabase &db);
};
