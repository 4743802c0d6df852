#pragma once
// The history database: every measured vehicle, its measurements and their
// results, in one SQLite file on the SD card reached through the connection
// "vyx". The schema comes from the compiled-in SQL files below ":/SQL/"; the
// vehicle model database is attached as schema "qxd", and the temporary view
// carhistory_view joins both for display.

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class HistoryDatabase : public QObject
{
    Q_OBJECT

public:
    explicit HistoryDatabase(QObject *parent = nullptr);

    // Registers (or reuses) "vyx", keeps modelDbFile with it and opens it on
    // fileName, a device path, whose folder is created when missing; a file
    // on the SD card is opened only while the card is mounted. Then switches
    // foreign keys on, creates or upgrades the schema, attaches modelDbFile as
    // "qxd" and creates the view. Stops at the first failing step with a
    // logged error and false; the program then runs without the history.
    bool init(const QString &fileName, const QString &modelDbFile);

    // The registered "vyx" connection.
    static QSqlDatabase database();

    // Factory reset: closes "vyx", deletes its file and opens the same
    // connection on a new, empty database set up as init does, with the model
    // database that init kept with the connection (and, like init, only while
    // the SD card is mounted). The registration stays, so list models holding
    // queries of it stay safe.
    static void deleteDatabase();

    static constexpr const char *kConnectionName = "vyx";
    static constexpr const char *kDefaultFile = "/mnt/sdcard/.vyx5/database/vyx5.sqlite";

private:
    // Steps 2 to 6 of init on the open connection.
    bool setUp(const QString &modelDbFile);
    bool enableForeignKeys(QSqlDatabase db);
    bool checkSchemaVersion();
    bool createSchema();
    bool createTables();
    bool updateSchema();
    bool createIndexes();
    bool attachModelDatabase(const QString &modelDbFile);
    bool createTemporaryViews();
    // Runs the one statement of each compiled-in file; false if any failed.
    bool executeSqlFiles(const QStringList &fileNames);
    QByteArray readSqlFile(const QString &fileName);

    bool needsMigration = false;
};
