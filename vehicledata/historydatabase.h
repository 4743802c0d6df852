#pragma once
// The history database: every measured vehicle, its measurements and their
// results, in one SQLite file on the SD card reached through the connection
// "vyx". The schema comes from the compiled-in SQL files below ":/SQL/"; the
// vehicle model database is attached as schema "qxd", and the temporary view
// carhistory_view joins both for display.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class Measurement;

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

    // Row operations. Each runs on a fresh query of database() and opens no
    // transaction of its own (a two-step write nests a savepoint in the
    // caller's); failures are logged to the Qt debug stream.

    // Stores a vehicle (null texts as ''); its new id, -1 on failure.
    static qlonglong storeCarInHistory(int modelId, int makeId, int seriesId, const QString &name,
                                       const QString &licenseplate, const QString &vehicleIdNumber);
    // Stores a typed-in vehicle (model, make and series 0) with its manual
    // row, both or neither; the new vehicle's id, -1 on failure.
    static qlonglong storeManualCarInHistory(const QString &maker, const QString &model,
                                             const QString &registrationDate, const QString &motorCode,
                                             const QString &kw, const QString &ccm, const QString &name,
                                             const QString &licenseplate, const QString &vehicleIdNumber);
    // Sets the vehicle's time to now; false on failure.
    static bool touchCarHistory(int carHistoryId);
    // The vehicle with the newest time; -1 on error or none.
    static qlonglong latestCarHistoryId();
    static bool isManualVehicle(qlonglong carHistoryId);
    // The vehicle as carhistory_view shows it; false (outputs untouched)
    // when it is not in the view.
    static bool loadCarHistory(qlonglong carHistoryId, QString &type, QString &maker, QString &ccm, QString &kw,
                               QString &year, QString &licenseplate, QString &vehicleIdNumber, QString &customer);
    // Deletes the vehicle with its manual row, measurements and results, all
    // or nothing; true also for an unknown id.
    static bool deleteCarHistoryEntry(qlonglong carHistoryId);

    // Touches the vehicle and stores a measurement of it; the new id, -1 on
    // failure (an unknown vehicle stores nothing).
    static qlonglong storeMeasurement(int carHistoryId, int norm, int vehicleType, int rake, int fogRake,
                                      int drivingDirection, int distance);
    // The same with rake and fog rake in percent, kept in tenths; a value
    // that cannot be kept (the session's unset rake) is stored as NULL.
    static qlonglong storeMeasurement(int carHistoryId, int norm, int vehicleType, double rake, double fogRake,
                                      int drivingDirection, int distance);
    // The highest measurement id, of one vehicle when carHistoryId >= 0; 0
    // when there is none, -1 on error.
    static qlonglong latestMeasurementId(qlonglong carHistoryId);
    // A stored measurement; a NULL rake reads as the unset value (the largest
    // double). False (outputs untouched) when there is no such row.
    static bool loadMeasurement(qlonglong id, int &vehicleType, int &norm, double &rake, double &fogRake,
                                int &drivingDirection, int &distance, QDateTime &time);
    static bool loadMeasurement(qlonglong id, int &vehicleType, int &norm, double &rake, double &fogRake,
                                int &drivingDirection, int &distance);
    // Stores one beam of a measurement with its picture as PNG. Refused (false,
    // nothing stored) for a null picture, a lux, or a pitch or yaw not taken
    // by hand, that cannot be kept in thousandths.
    static bool storeMeasurementResult(qlonglong measurementId, int measureType, const Measurement *m);
    // The results of a measurement ordered by beam type, side and pre before
    // post; the caller owns them. Empty on failure.
    static QList<Measurement *> loadMeasurementResults(qlonglong measurementId);
    static bool deleteMeasurmentEntry(qlonglong measurementId);

    // Row counts; -1 on error.
    static int countCarHistory();
    static int countMeasurements();
    static int countResultsForCarHistoryId(qlonglong carHistoryId);
    static int countMeasurementsForCarHistoryId(qlonglong carHistoryId);
    // Deletes the `count` vehicles with the oldest time, with their manual
    // rows, all or nothing.
    static bool deleteOldCarHistory(int count);
    // Deletes the `count` measurements with the lowest ids.
    static bool deleteOldMeasurements(int count);
    // Prunes to kHistoryLimit vehicles, then kHistoryLimit measurements.
    static bool deleteOldEntries();

    static constexpr int kHistoryLimit = 1500;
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
