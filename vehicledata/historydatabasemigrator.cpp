/*
 * Brings a history database to a requested schema version inside one transaction. migrate stores
 * the connection in m_db, which the other methods work on, and then lets migrateSteps read the
 * stored version and run an upgrade step until the target is reached. Each step does its schema
 * changes first and records its new version last. Since SQLite also rolls back changes to tables
 * and views, a false from any step, or a failed commit, undoes the whole run.
 */
#include "historydatabasemigrator.h"

#include "sqlconnection.h"

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

HistoryDataBaseMigrator::HistoryDataBaseMigrator()
    : QObject(nullptr)
{
    vyx::sql::initSqlResources();
}

bool HistoryDataBaseMigrator::migrate(QSqlDatabase db, int targetVersion)
{
    m_db = db;
    if (!m_db.isValid() || (!m_db.isOpen() && !m_db.open()))
        return false;
    if (!m_db.transaction()) {
        vyx::sql::logError("Error: Couldn't begin the schema update", m_db.lastError());
        return false;
    }
    if (migrateSteps(targetVersion) && m_db.commit())
        return true;
    m_db.rollback();
    return false;
}

bool HistoryDataBaseMigrator::migrateSteps(int targetVersion)
{
    // The version is read anew on each pass. From 1 to target 2, the first pass upgrades and the
    // second finds 2 and returns true. With target 3 the second pass would find 2, have no step
    // for it, and the whole run would be rolled back to 1.
    for (;;) {
        const int version = currentSchemaVersion();
        if (version == targetVersion)
            return true;
        // An unreadable version arrives as -1 and is refused here too.
        if (version != 1) {
            // Also a version above the target: there is no step down.
            qDebug() << "Error unknown schema version";
            return false;
        }
        if (!UpdateToSchemaVersion2()) {
            qDebug() << "Error updating DB to Schema 2";
            return false;
        }
    }
}

int HistoryDataBaseMigrator::currentSchemaVersion()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT schemaversion FROM vyx")) || !query.next()) {
        qDebug() << query.lastError();
        return -1;
    }
    return query.value(0).toInt();
}

bool HistoryDataBaseMigrator::setSchemaVersion(int newVersion)
{
    const int oldVersion = currentSchemaVersion();
    if (oldVersion < 0) {
        qDebug() << "Error: can't get current schema version";
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE vyx Set schemaversion = (:newVersion) WHERE schemaversion == (:oldVersion)"));
    query.bindValue(QStringLiteral(":newVersion"), newVersion);
    query.bindValue(QStringLiteral(":oldVersion"), oldVersion);
    // A failure is only logged here; the version read back below decides the result, which also
    // catches an update that matched no row.
    if (!query.exec())
        vyx::sql::logError("Error: couldn't update schema version", query.lastError());
    return currentSchemaVersion() == newVersion;
}

bool HistoryDataBaseMigrator::UpdateToSchemaVersion2()
{
    if (currentSchemaVersion() != 1)
        return false;
    QSqlQuery query(m_db);
    // An upgrade by an earlier release may have stopped right after adding
    // the column; adding it again would fail on every start.
    if (!hasColumn(QStringLiteral("carhistory"), QStringLiteral("vehicleIdNumber"))
        && !query.exec(QStringLiteral("ALTER TABLE carhistory ADD COLUMN vehicleIdNumber VARCHAR(20)"))) {
        vyx::sql::logError("Error UpdateToSchemaVersion2: Can't execute ALTER TABLE query", query.lastError());
        return false;
    }
    const QString tableFile = QStringLiteral("create_manual_carinformation.sql");
    // The SQLite driver runs one statement per exec, so the file must hold just one. If it cannot
    // be read, the empty text makes exec fail and the step stops.
    if (!query.exec(QString::fromUtf8(readSqlFile(tableFile, 2).constData()))) {
        qDebug().noquote() << "Error UpdateToSchemaVersion2: creating database table" << tableFile
                           << query.lastError().databaseText();
        return false;
    }
    // HistoryDatabase::loadCarHistory selects from this view, and this class does not create it
    // again, so that has to happen before vehicles are loaded.
    if (!query.exec(QStringLiteral("DROP VIEW IF EXISTS carhistory_view"))) {
        vyx::sql::logError("Error UpdateToSchemaVersion2: Can't execute DROP VIEW query", query.lastError());
        return false;
    }
    return setSchemaVersion(2);
}

bool HistoryDataBaseMigrator::hasColumn(const QString &table, const QString &column)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return false;
    while (query.next()) {
        // Column 1 of table_info is the column's name; SQLite ignores case in names, hence the
        // comparison.
        if (query.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HistoryDataBaseMigrator::readSqlFile(const QString &fileName, int version)
{
    const QString path = QStringLiteral(":/SQL/%1/").arg(version) + fileName;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    qDebug().noquote() << "Error parsing SQL file" << path;
    return {};
}
