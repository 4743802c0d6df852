/*
 * Opens the SQLite model file on one named connection and hands that connection out by name. open
 * points the registration at the file, then logs the SQLite version and the driver's features,
 * neither of which changes its result. database and close look the connection up afresh, so the
 * object itself holds no handle.
 */
#include "modeldatabase.h"

#include "sqlconnection.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

bool ModelDatabase::open(const QString &fileName)
{
    qDebug() << "Opening qxdDB";
    QSqlDatabase db = vyx::sql::registeredConnection(kConnectionName);
    // A new file name or option takes effect only at the next open, so a connection left open by
    // an earlier call is closed first.
    db.close();
    db.setDatabaseName(fileName);
    // Read-only: the file is data that comes with the device, and a missing
    // file must fail here rather than be created empty.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        qDebug().noquote() << "Error: Model database could not be opened:" << db.lastError().driverText()
                           << db.lastError().databaseText();
        return false;
    }

    QSqlQuery version(db);
    if (version.exec(QStringLiteral("SELECT sqlite_version();"))) {
        while (version.next())
            qDebug().noquote() << "SQLite Version:" << version.value(0).toString();
    }
    logDriverFeatures(db);
    return true;
}

QSqlDatabase ModelDatabase::database()
{
    // The false keeps the lookup from opening the connection, so asking for it after close does
    // not reopen the file.
    return QSqlDatabase::database(kConnectionName, false);
}

void ModelDatabase::close()
{
    // QSqlDatabase copies share one connection, so closing this temporary closes it for other
    // holders too.
    database().close();
}

void ModelDatabase::logDriverFeatures(const QSqlDatabase &db)
{
    static const struct
    {
        const char *label;
        QSqlDriver::DriverFeature feature;
    } features[] = {
        {"PreparedQueries: ", QSqlDriver::PreparedQueries},
        {"BLOB: ", QSqlDriver::BLOB},
        {"LastInsertId: ", QSqlDriver::LastInsertId},
        {"NamedPlaceholders: ", QSqlDriver::NamedPlaceholders},
        {"PositionalPlaceholders: ", QSqlDriver::PositionalPlaceholders},
        {"Transactions: ", QSqlDriver::Transactions},
        {"QuerySize: ", QSqlDriver::QuerySize},
    };
    const QSqlDriver *driver = db.driver();
    qDebug() << "SQLite features:";
    for (const auto &f : features)
        qDebug().noquote().nospace() << f.label << (driver->hasFeature(f.feature) ? "true" : "false");
}
