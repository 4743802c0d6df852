#include "historydatabase.h"

#include "historydatabasemigrator.h"
#include "mountpoint.h"
#include "qdevicepath.h"
#include "sqlconnection.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr int kCurrentSchemaVersion = 2;

enum class ForeignKeys { Failed, On, Off };

// What "PRAGMA foreign_keys" reads; a library without the pragma returns no
// row, which counts as on.
ForeignKeys readForeignKeys(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys")))
        return ForeignKeys::Failed;
    if (!query.next())
        return ForeignKeys::On;
    return query.value(0).toInt() == 1 ? ForeignKeys::On : ForeignKeys::Off;
}

// The model database file of a connection is kept on its driver, which lives
// as long as the registration: a factory reset attaches the file that this
// connection was set up with, also when init stopped before attaching (a
// refused or damaged file, which is what a reset is for).
constexpr char kModelDbFileProperty[] = "vyxModelDbFile";

void keepModelDbFile(const QSqlDatabase &db, const QString &modelDbFile)
{
    db.driver()->setProperty(kModelDbFileProperty, QFileInfo(modelDbFile).absoluteFilePath());
}

QString keptModelDbFile(const QSqlDatabase &db)
{
    return db.driver()->property(kModelDbFileProperty).toString();
}

// Opens db on path. A file below the SD card's mount point needs the card:
// without it the file would land on the root file system, hidden under the
// mount point at the next boot with the card. A fresh card has no database
// folder yet.
bool openFile(QSqlDatabase db, const QString &path)
{
    db.close();
    db.setDatabaseName(path);
    if (!vyx::storageMounted(path.toStdString())) {
        qDebug().noquote() << "Error: VYX database could not be opened: no SD card mounted at"
                           << vyx::qDevicePath(QString::fromLatin1(vyx::kSdCardMountPoint));
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (db.open())
        return true;
    qDebug().noquote() << "Error: VYX database could not be opened:" << db.lastError().driverText()
                       << db.lastError().databaseText();
    return false;
}

} // namespace

HistoryDatabase::HistoryDatabase(QObject *parent)
    : QObject(parent)
{
    vyx::sql::initSqlResources();
}

bool HistoryDatabase::init(const QString &fileName, const QString &modelDbFile)
{
    QSqlDatabase db = vyx::sql::registeredConnection(kConnectionName);
    keepModelDbFile(db, modelDbFile);
    return openFile(db, vyx::qDevicePath(fileName)) && setUp(modelDbFile);
}

QSqlDatabase HistoryDatabase::database()
{
    return QSqlDatabase::database(kConnectionName, false);
}

void HistoryDatabase::deleteDatabase()
{
    if (!QSqlDatabase::contains(kConnectionName)) {
        QFile::remove(vyx::qDevicePath(kDefaultFile));
        return;
    }
    QSqlDatabase db = database();
    const QString file = db.databaseName();
    // Closing finalises every query of the connection, including those list
    // models still hold; their later clear() or setQuery stays safe.
    db.close();
    if (QFile::exists(file) && !QFile::remove(file))
        qDebug().noquote() << "Error: Couldn't delete the history database" << file;
    if (!openFile(db, file))
        return;
    HistoryDatabase fresh;
    fresh.setUp(keptModelDbFile(db));
}

bool HistoryDatabase::setUp(const QString &modelDbFile)
{
    if (!enableForeignKeys(database())) {
        qDebug() << "Error: Foreign Key constraints couldn't be enabled.";
        return false;
    }
    if (!checkSchemaVersion() && !createSchema()) {
        qDebug() << "Error: VYX database could be opened but no schema could be created.";
        return false;
    }
    if (!updateSchema()) {
        qDebug() << "Error: Couldn't update database to current schema version";
        return false;
    }
    // The cascades of the history depend on it; a reopened connection loses it.
    if (readForeignKeys(database()) != ForeignKeys::On) {
        qDebug() << "Error: Foreign Key constraints are off after the schema update.";
        return false;
    }
    // Without these the history list and the cascades scan whole tables; the
    // history still works without them, only slower.
    if (!createIndexes())
        qDebug() << "Error: Couldn't create indexes";
    if (!attachModelDatabase(modelDbFile)) {
        qDebug() << "Error: Couldn't attach model database";
        return false;
    }
    if (!createTemporaryViews()) {
        qDebug() << "Error: Couldn't create temporary views";
        return false;
    }
    return true;
}

bool HistoryDatabase::enableForeignKeys(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return false;
    return readForeignKeys(db) == ForeignKeys::On;
}

bool HistoryDatabase::checkSchemaVersion()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT schemaversion FROM vyx")) || !query.next()) {
        // Only a missing or empty version table means a new database.
        needsMigration = true;
        return false;
    }
    // Any other number goes to the migrator, which refuses unknown versions
    // without writing to the file.
    needsMigration = query.value(0).toInt() != kCurrentSchemaVersion;
    return true;
}

bool HistoryDatabase::createSchema()
{
    if (!createTables())
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO vyx (schemaversion) VALUES (:schemaversion)"));
    query.bindValue(QStringLiteral(":schemaversion"), 1);
    if (!query.exec())
        qDebug() << "Couldn't set schema version";
    return true;
}

bool HistoryDatabase::createTables()
{
    return executeSqlFiles({QStringLiteral("create_vyx.sql"), QStringLiteral("create_carhistory.sql"),
                            QStringLiteral("create_measurements.sql"), QStringLiteral("create_measure_results.sql")});
}

bool HistoryDatabase::createIndexes()
{
    return executeSqlFiles({QStringLiteral("create_index_carhistory_time.sql"),
                            QStringLiteral("create_index_measurements_carhistory.sql"),
                            QStringLiteral("create_index_measure_results_measurement.sql")});
}

bool HistoryDatabase::updateSchema()
{
    if (!needsMigration)
        return true;
    HistoryDataBaseMigrator migrator;
    return migrator.migrate(database(), kCurrentSchemaVersion);
}

bool HistoryDatabase::attachModelDatabase(const QString &modelDbFile)
{
    // ATTACH creates a missing file; the model database is only ever read.
    if (!QFileInfo(modelDbFile).isFile()) {
        qDebug().noquote() << "Error: Model database not found:" << modelDbFile;
        return false;
    }
    QSqlQuery query(database());
    query.prepare(QStringLiteral("ATTACH DATABASE :file AS qxd"));
    query.bindValue(QStringLiteral(":file"), modelDbFile);
    if (query.exec())
        return true;
    qDebug().noquote() << "lastError (db):" << query.lastError().databaseText();
    qDebug().noquote() << "lastError (driver):" << query.lastError().driverText();
    return false;
}

bool HistoryDatabase::createTemporaryViews()
{
    return executeSqlFiles({QStringLiteral("create_temp_carhistoryview.sql")});
}

bool HistoryDatabase::executeSqlFiles(const QStringList &fileNames)
{
    bool ok = true;
    for (const QString &fileName : fileNames) {
        QSqlQuery query(database());
        if (!query.exec(QString::fromUtf8(readSqlFile(fileName).constData()))) {
            qDebug().noquote() << "Error creating database table" << fileName << query.lastError().databaseText();
            ok = false;
        }
    }
    return ok;
}

QByteArray HistoryDatabase::readSqlFile(const QString &fileName)
{
    const QString versioned = QStringLiteral(":/SQL/%1/").arg(1) + fileName;
    const QString common = QStringLiteral(":/SQL/") + fileName;
    for (const QString &path : {versioned, common}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    qDebug().noquote() << "Error parsing SQL file either" << versioned << "nor" << common;
    return {};
}
