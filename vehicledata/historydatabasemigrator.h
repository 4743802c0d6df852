#pragma once
// Upgrades a history database in place, step by step, from the schema
// version in its table `vyx` to the current one. All steps of one run form a
// single transaction, so an interrupted upgrade leaves the file as it was.

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class HistoryDataBaseMigrator : public QObject
{
    Q_OBJECT

public:
    HistoryDataBaseMigrator();

    // Upgrades db to targetVersion; opens db only when it is closed (a reopen
    // would drop the connection's pragmas). True when db is at targetVersion
    // afterwards. An unknown version is refused without writing.
    bool migrate(QSqlDatabase db, int targetVersion);

private:
    bool migrateSteps(int targetVersion);
    // The stored version, -1 when it cannot be read.
    int currentSchemaVersion();
    bool setSchemaVersion(int newVersion);
    bool UpdateToSchemaVersion2();
    bool hasColumn(const QString &table, const QString &column);
    QByteArray readSqlFile(const QString &fileName, int version);

    QSqlDatabase m_db;
};
