/*
 * Checks how the vehicle history file is created, upgraded, refused, reset and joined with the
 * model database. initTestCase() writes two small model databases that stay for the whole run;
 * each case then sets up its own temporary device root, which has to exist before
 * HistoryDatabase::init() looks for the card. What init() or deleteDatabase() did is read back
 * with plain SQL over the connection from HistoryDatabase::database(). That connection is shared
 * by the cases, so each starts with an init() of its own. Only migratorSteps() works without it
 * and hands the migrator a separate connection.
 */
#include "historydatabase.h"
#include "historydatabasemigrator.h"
#include "sqltestsupport.h"
#include "temproot.h"
#include "vyx5sqlquerymodel.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using vyx::test::DebugCapture;
using vyx::test::execOnFile;
using vyx::test::readFile;
using vyx::test::rows;
using vyx::test::TempRoot;

namespace {

// The path as the device sees it, without the temporary root in front; the cases look for the file
// at root.file() of the same path.
const QString kDbFile = QString::fromLatin1(HistoryDatabase::kDefaultFile);

// A device root with the SD card in.
class CardRoot : public TempRoot
{
public:
    // init() refuses to work while no card is mounted, see withoutCard(), so the mark has to be
    // set before it is called.
    CardRoot() { markMounted("/mnt/sdcard"); }
};

// The schema as an earlier release wrote it (version 1).
const QStringList kVersion1 = {
    "CREATE TABLE vyx (schemaversion INT)",
    "CREATE TABLE carhistory (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, id_model INT NOT NULL, "
    "id_make INT NOT NULL, id_series INT NOT NULL, name VARCHAR(256), licenseplate VARCHAR(10), "
    "time TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE measurements (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, id_carhistory INT NOT NULL "
    "REFERENCES carhistory(id) ON DELETE CASCADE, norm INT, vehicleType INT, rake INT, fogRake INT, "
    "drivingDirection INT, distance INT, time TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE measure_results (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, id_measurement INT NOT NULL "
    "REFERENCES measurements(id) ON DELETE CASCADE, beamType INT NOT NULL, beamLocation INT NOT NULL, "
    "measureType INT NOT NULL, lux INT, pitch INT, yaw INT, valid BOOL, time TIMESTAMP NOT NULL, image BLOB)",
    "INSERT INTO carhistory (id_model, id_make, id_series, name, licenseplate) VALUES (12, 3, 7, 'Ada', 'K-AB 12')",
    "INSERT INTO measurements (id_carhistory, norm) VALUES (1, 1)",
    "INSERT INTO measure_results (id_measurement, beamType, beamLocation, measureType, lux, pitch, yaw, valid, time) "
    "VALUES (1, 1, 0, 0, 1000, -500, 200, 1, 1700000000)",
};

// Column names in table order, for views too. rows() joins the fields of a row with "|", and
// table_info puts the name second: from "1|id_model|INT|..." section 1 is "id_model".
QStringList columns(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    for (const QString &row : rows(db, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names.append(row.section(QLatin1Char('|'), 1, 1));
    return names;
}

// Reports failure to the caller instead of ending the case, because one caller expects its
// statement to be rejected.
bool exec(const QString &sql)
{
    QSqlQuery query(HistoryDatabase::database());
    return query.exec(sql);
}

// Stores a vehicle; measurements 0 none, 1 one without results, 2 one with a result.
qlonglong storeVehicle(int model, int make, int series, int measurements, bool manual)
{
    // Returns the new id, or -1 if the vehicle itself could not be stored. The results of the
    // later inserts are not checked, so a failure there shows up in the caller's comparison.
    QSqlQuery query(HistoryDatabase::database());
    query.prepare("INSERT INTO carhistory (id_model, id_make, id_series, name, licenseplate, vehicleIdNumber) "
                  "VALUES (:model, :make, :series, 'Customer', 'K-XY 1', 'VIN1')");
    query.bindValue(":model", model);
    query.bindValue(":make", make);
    query.bindValue(":series", series);
    if (!query.exec())
        return -1;
    // Has to be read before the next insert: SQLite keeps one last row id per connection, and the
    // rows below would replace it.
    const qlonglong id = query.lastInsertId().toLongLong();
    // The statement names no columns, so its values follow the column order of
    // manual_carinformation, with the vehicle's id as the key.
    if (manual)
        exec(QStringLiteral("INSERT INTO manual_carinformation VALUES (%1, 'Typed', 'Model T', '2011-04', 'ENG1', "
                            "'85', '1400')")
                 .arg(id));
    if (measurements > 0) {
        // The result row below finds its measurement with last_insert_rowid(), so no other insert
        // may come between the two statements.
        exec(QStringLiteral("INSERT INTO measurements (id_carhistory, norm) VALUES (%1, 1)").arg(id));
        if (measurements > 1)
            exec(QStringLiteral("INSERT INTO measure_results (id_measurement, beamType, beamLocation, measureType, "
                                "time) VALUES (last_insert_rowid(), 1, 0, 0, 1700000000)"));
    }
    return id;
}

} // namespace

class TestHistoryDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newFileGetsCurrentSchema();
    void existingFiles_data();
    void existingFiles();
    void migratorSteps_data();
    void migratorSteps();
    void missingModelDatabaseIsNotCreated();
    void modelDatabaseNameIsNotSql();
    void view_data();
    void view();
    void deleteDatabaseWhileAModelHoldsAQuery();
    void deleteDatabaseRepairsARefusedFile();
    void deleteDatabaseAttachesTheModelsOfItsInit();
    void withoutCard_data();
    void withoutCard();

private:
    // Path of the model database that the cases attach, except where one needs a missing, renamed
    // or second file.
    QString m_modelDb;
    QString m_otherModelDb;
    // Keeps both model files until the test object goes, while the root of a case ends with that
    // case.
    TempRoot m_fixtures;
};

void TestHistoryDatabase::initTestCase()
{
    // A small model database whose rows the view cases name.
    m_modelDb = QString::fromStdString(m_fixtures.path()) + "/models.sqlite";
    // Row 0 of both tables is what a manually entered vehicle refers to with model, make and
    // series 0. The date 0000-00-00 marks an open end or start: models 12 to 15 cover both dates,
    // no end, neither and no start.
    QVERIFY(execOnFile(m_modelDb,
                       {"CREATE TABLE make (id INTEGER PRIMARY KEY, name TEXT, type TEXT)",
                        "CREATE TABLE model (id INTEGER PRIMARY KEY, id_make INT, id_series INT, type TEXT, name TEXT, "
                        "engine_code TEXT, fuel_type TEXT, kw INTEGER, ccm INTEGER, year_from TEXT, year_to TEXT, "
                        "hasAFS INT)",
                        "INSERT INTO make VALUES (0, 'Unknown', 'A'), (3, 'Brevik', 'A'), (4, 'Alnex', 'A')",
                        "INSERT INTO model VALUES (0, 0, 0, 'Unknown', '', '', '', '', '', '0000-00-00', '0000-00-00', 0),"
                        " (12, 3, 7, '2.0 TDX', 'Kestra', 'AB1', 'D', 100, 1968, '2005-03-01', '2012-06-30', 1),"
                        " (13, 3, 7, '1.6', 'Kestra', 'AB2', 'B', 77, 1598, '2005-03-01', '0000-00-00', 0),"
                        " (14, 3, 7, 'E', 'Kestra', '', 'E', 90, '', '0000-00-00', '0000-00-00', 0),"
                        " (15, 3, 7, '1.4', 'Kestra', 'AB3', 'B', 55, 1390, '0000-00-00', '2012-01-01', 0)"}));
    // The same with make 3 named otherwise, to tell the two attachments apart.
    m_otherModelDb = QString::fromStdString(m_fixtures.path()) + "/other-models.sqlite";
    // The copy is made before the UPDATE, so the two files differ in nothing but the name of make
    // 3, and that name tells which one is attached.
    QVERIFY(QFile::copy(m_modelDb, m_otherModelDb));
    QVERIFY(execOnFile(m_otherModelDb, {"UPDATE make SET name = 'Orvane' WHERE id = 3"}));
}

void TestHistoryDatabase::newFileGetsCurrentSchema()
{
    CardRoot root; // no database folder yet, as on a fresh SD card
    HistoryDatabase history;
    QVERIFY(history.init(kDbFile, m_modelDb));
    QVERIFY(QFile::exists(QString::fromStdString(root.file(HistoryDatabase::kDefaultFile))));

    const QSqlDatabase db = HistoryDatabase::database();
    // SQLite adds sqlite_sequence by itself for the AUTOINCREMENT keys, so it is left out of the
    // comparison.
    QCOMPARE(rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name"),
             QStringList({"carhistory", "manual_carinformation", "measure_results", "measurements", "vyx"}));
    // vehicleIdNumber comes last, after time, because ALTER TABLE appends a column at the end.
    QCOMPARE(columns(db, "carhistory"),
             QStringList({"id", "id_model", "id_make", "id_series", "name", "licenseplate", "time", "vehicleIdNumber"}));
    QCOMPARE(columns(db, "measurements"), QStringList({"id", "id_carhistory", "norm", "vehicleType", "rake", "fogRake",
                                                       "drivingDirection", "distance", "time"}));
    QCOMPARE(columns(db, "measure_results"), QStringList({"id", "id_measurement", "beamType", "beamLocation",
                                                          "measureType", "lux", "pitch", "yaw", "valid", "time", "image"}));
    QCOMPARE(columns(db, "manual_carinformation"),
             QStringList({"id_carhistory", "maker", "model", "registrationDate", "motorCode", "kw", "ccm"}));
    QCOMPARE(rows(db, "SELECT schemaversion FROM vyx"), QStringList({"2"}));
    // The LIKE pattern leaves out indexes that SQLite makes for its own use, whose names begin
    // with sqlite_.
    QCOMPARE(rows(db, "SELECT tbl_name || '.' || name FROM sqlite_master WHERE type = 'index' "
                      "AND name NOT LIKE 'sqlite_%' ORDER BY name"),
             QStringList({"carhistory.carhistory_time", "measure_results.measure_results_measurement",
                          "measurements.measurements_carhistory"}));
    // The view joins two database files. SQLite allows that for a temporary view only, so it is
    // listed in sqlite_temp_master, belongs to the connection and has to be created again for each
    // new one.
    QCOMPARE(rows(db, "SELECT name FROM sqlite_temp_master WHERE type = 'view'"), QStringList({"carhistory_view"}));
    QCOMPARE(columns(db, "carhistory_view"),
             QStringList({"customer", "licenseplate", "vehicleIdNumber", "time", "carhistoryId", "make_name", "model_type",
                          "hasAFS", "kw", "ccm", "year", "modelId", "makeId", "seriesId"}));

    // Foreign keys survive the upgrade every new file goes through: the
    // cascades work and a manual row guards its vehicle.
    QCOMPARE(rows(db, "PRAGMA foreign_keys"), QStringList({"1"}));
    // Both vehicles get a measurement with a result. The one with a manual row cannot be deleted,
    // as that reference has no cascade; deleting the other takes its measurement and result along.
    // Of two rows in each table one is left.
    const qlonglong plain = storeVehicle(12, 3, 7, 2, false);
    const qlonglong manual = storeVehicle(0, 0, 0, 2, true);
    QVERIFY(!exec(QStringLiteral("DELETE FROM carhistory WHERE id = %1").arg(manual)));
    QVERIFY(exec(QStringLiteral("DELETE FROM carhistory WHERE id = %1").arg(plain)));
    QCOMPARE(rows(db, "SELECT count(*) FROM measurements"), QStringList({"1"}));
    QCOMPARE(rows(db, "SELECT count(*) FROM measure_results"), QStringList({"1"}));
}

void TestHistoryDatabase::existingFiles_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<bool>("unchanged");
    QTest::addColumn<QString>("log");

    const QStringList v1 = kVersion1 + QStringList{"INSERT INTO vyx VALUES (1)"};
    // Has to equal the finished schema down to the three indexes. If one were missing, init()
    // would have something to add and the file would no longer be unchanged, as its row demands.
    const QStringList v2 = v1 + QStringList{"ALTER TABLE carhistory ADD COLUMN vehicleIdNumber VARCHAR(20)",
                                            "CREATE TABLE manual_carinformation (id_carhistory INTEGER PRIMARY KEY, "
                                            "maker VARCHAR(35), model VARCHAR(35), registrationDate VARCHAR(10), "
                                            "motorCode VARCHAR(20), kw VARCHAR(20), ccm VARCHAR(20), "
                                            "FOREIGN KEY(id_carhistory) REFERENCES carhistory(id))",
                                            "UPDATE vyx SET schemaversion = 2",
                                            "CREATE INDEX carhistory_time ON carhistory (time)",
                                            "CREATE INDEX measurements_carhistory ON measurements (id_carhistory)",
                                            "CREATE INDEX measure_results_measurement ON measure_results (id_measurement)"};
    // The columns after the set-up are: whether init() succeeds, the version rows afterwards,
    // whether the file keeps its bytes, and a log text to look for, which is skipped when empty.
    QTest::newRow("version 1 is upgraded") << v1 << true << QStringList{"2"} << false << "";
    QTest::newRow("interrupted upgrade that added the column completes")
        << v1 + QStringList{"ALTER TABLE carhistory ADD COLUMN vehicleIdNumber VARCHAR(20)"} << true
        << QStringList{"2"} << false << "";
    // Both rows have to move to 2. If one stayed at 1, the file would contradict itself at the
    // next start.
    QTest::newRow("two version rows 1") << v1 + QStringList{"INSERT INTO vyx VALUES (1)"} << true
                                        << QStringList{"2", "2"} << false << "";
    // The tables and their data are there, but no version is recorded. init() has to cope with
    // existing tables, and existingFiles() checks that Ada's record is still in them.
    QTest::newRow("empty version table: schema created") << kVersion1 << true << QStringList{"2"} << false << "";
    QTest::newRow("version 2 is left alone") << v2 << true << QStringList{"2"} << true << "";
    QTest::newRow("version 3 is refused without writing")
        << kVersion1 + QStringList{"INSERT INTO vyx VALUES (3)"} << false << QStringList{"3"} << true
        << "Error unknown schema version";
    // SQLite stores text in an INT column when it cannot convert it, so a version like this can
    // really be in a file.
    QTest::newRow("unreadable version is refused")
        << kVersion1 + QStringList{"INSERT INTO vyx VALUES ('two')"} << false << QStringList{"two"} << true
        << "Error unknown schema version";
}

void TestHistoryDatabase::existingFiles()
{
    QFETCH(QStringList, setup);
    QFETCH(bool, ok);
    QFETCH(QStringList, versions);
    QFETCH(bool, unchanged);
    QFETCH(QString, log);

    CardRoot root;
    // The same place that kDbFile names, so init() finds this file instead of creating one.
    const std::string file = root.mkdir("/mnt/sdcard/.vyx5/database") + "/vyx5.sqlite";
    QVERIFY(execOnFile(QString::fromStdString(file), setup));
    // Taken before init() opens the file, for the byte comparison further down.
    const std::string before = readFile(file);

    DebugCapture capture;
    HistoryDatabase history;
    QCOMPARE(history.init(kDbFile, m_modelDb), ok);
    const QSqlDatabase db = HistoryDatabase::database();
    // Works after a refusal as well: init() returns false but leaves the connection open.
    QCOMPARE(rows(db, "SELECT schemaversion FROM vyx"), versions);
    if (!log.isEmpty())
        QVERIFY(capture.contains(log));
    if (!ok)
        QVERIFY(capture.contains("Error: Couldn't update database to current schema version"));
    // Closing first makes sure that the bytes read next are all that SQLite has to write.
    HistoryDatabase::database().close();
    QCOMPARE(readFile(file) == before, unchanged);
    if (!ok)
        return;

    // Reopens the same connection, so the handle db is usable again. The attachment and the
    // temporary view went with the close, which is why the checks below use the tables of the
    // history file alone.
    QVERIFY(HistoryDatabase::database().open());
    QCOMPARE(columns(db, "carhistory").last(), QString("vehicleIdNumber"));
    // The old record has to survive the upgrade, with NULL in the column it did not have before.
    QCOMPARE(rows(db, "SELECT name, licenseplate, vehicleIdNumber IS NULL FROM carhistory"),
             QStringList({"Ada|K-AB 12|1"}));
    QCOMPARE(rows(db, "SELECT lux, pitch, yaw FROM measure_results"), QStringList({"1000|-500|200"}));
    QCOMPARE(rows(db, "SELECT count(*) FROM manual_carinformation"), QStringList({"0"}));
    QCOMPARE(rows(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"),
             QStringList({"3"}));
}

void TestHistoryDatabase::migratorSteps_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("after");

    // The columns are the target version, the result of migrate() and the version rows left in the
    // file, joined by group_concat.
    QTest::newRow("1 to 2") << kVersion1 + QStringList{"INSERT INTO vyx VALUES (1)"} << 2 << true
                            << QStringList{"2"};
    // There is no way down from 2 to 1. migrate() has to give up with false instead of looking for
    // a step for ever, and the version stays.
    QTest::newRow("2 asked for 1 ends") << kVersion1 + QStringList{"INSERT INTO vyx VALUES (2)"} << 1 << false
                                        << QStringList{"2"};
    // group_concat over no rows still gives one row, holding NULL. The expectation is therefore a
    // list with one empty string, not an empty list.
    QTest::newRow("no version row") << kVersion1 << 2 << false << QStringList{""};
    // The last step fails (a table where the view is dropped): the column and
    // the new table added before are rolled back.
    QTest::newRow("failed step rolls back")
        << kVersion1 + QStringList{"INSERT INTO vyx VALUES (1)", "CREATE TABLE carhistory_view (x)"} << 2 << false
        << QStringList{"1"};
}

void TestHistoryDatabase::migratorSteps()
{
    QFETCH(QStringList, setup);
    QFETCH(int, target);
    QFETCH(bool, ok);
    QFETCH(QStringList, after);

    TempRoot root;
    const QString file = QString::fromStdString(root.path()) + "/history.sqlite";
    QVERIFY(execOnFile(file, setup));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "migration");
        db.setDatabaseName(file); // left closed: migrate opens it
        // The migrator is used directly, without init(), so a target other than the current
        // version can be asked for and no model database is involved.
        HistoryDataBaseMigrator migrator;
        QCOMPARE(migrator.migrate(db, target), ok);
        QCOMPARE(rows(db, "SELECT group_concat(schemaversion) FROM vyx"), after);
        // True for the first data row alone. In the others neither the new column nor the new
        // table may be present, which for the failing step proves that the whole upgrade is one
        // transaction.
        const bool upgraded = ok && target == 2;
        QCOMPARE(columns(db, "carhistory").contains("vehicleIdNumber"), upgraded);
        QCOMPARE(rows(db, "SELECT name FROM sqlite_master WHERE name = 'manual_carinformation'").size(),
                 upgraded ? 1 : 0);
        // The handle has to be closed and out of scope before removeDatabase(), and the name must
        // be free again because the next data row adds a connection under it.
        db.close();
    }
    QSqlDatabase::removeDatabase("migration");
}

void TestHistoryDatabase::missingModelDatabaseIsNotCreated()
{
    CardRoot root;
    const QString missing = QString::fromStdString(root.path()) + "/none.sqlite";
    DebugCapture capture;
    HistoryDatabase history;
    // SQLite by default creates a file that it is told to attach and cannot find. An empty model
    // database would then hide the error, so init() has to fail and leave no file behind.
    QVERIFY(!history.init(kDbFile, missing));
    QVERIFY(capture.contains("Error: Couldn't attach model database"));
    QVERIFY(!QFile::exists(missing));
}

void TestHistoryDatabase::modelDatabaseNameIsNotSql()
{
    CardRoot root;
    // The apostrophe would end a quoted name early if the path were pasted into the ATTACH
    // statement as it is.
    const QString quoted = QString::fromStdString(root.path()) + "/it's models.sqlite";
    QVERIFY(QFile::copy(m_modelDb, quoted));
    HistoryDatabase history;
    QVERIFY(history.init(kDbFile, quoted));
    // qxd is the schema name under which the model database is attached; statements that name it
    // depend on that.
    QCOMPARE(rows(HistoryDatabase::database(), "SELECT name FROM qxd.make WHERE id = 3"), QStringList({"Brevik"}));
}

void TestHistoryDatabase::view_data()
{
    // The first five columns are the arguments of storeVehicle(). expected has one entry per row
    // of the view, so a vehicle that appeared twice would fail as well as a missing one.
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("make");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("measurements");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("expected");

    // make_name|model_type|hasAFS|kw|ccm|year|modelId|makeId|seriesId
    QTest::newRow("vehicle with a result") << 12 << 3 << 7 << 2 << false
                                           << QStringList{"Brevik|2.0 TDX|1|100|1968|05-12|12|3|7"};
    // Years are cut to two digits, and an open date leaves its side empty: 2005-03-01 with
    // 0000-00-00 becomes "05-".
    QTest::newRow("open-ended production") << 13 << 3 << 7 << 2 << false
                                           << QStringList{"Brevik|1.6|0|77|1598|05-|13|3|7"};
    // The two bars in a row are model 14's empty ccm.
    QTest::newRow("no production dates") << 14 << 3 << 7 << 2 << false << QStringList{"Brevik|E|0|90||-|14|3|7"};
    QTest::newRow("no start date") << 15 << 3 << 7 << 2 << false << QStringList{"Brevik|1.4|0|55|1390|-12|15|3|7"};
    // A typed vehicle is listed even without a measurement. Its make, type, kW and ccm come from
    // the manual row, and the year column carries the registration date as it was typed.
    QTest::newRow("manual vehicle without measurement")
        << 0 << 0 << 0 << 0 << true << QStringList{"Typed|Model T|0|85|1400|2011-04|0|0|0"};
    // A measurement alone is not enough for a vehicle from the model database; it appears once a
    // result belongs to it.
    QTest::newRow("measurement without results") << 12 << 3 << 7 << 1 << false << QStringList{};
    QTest::newRow("no measurement") << 12 << 3 << 7 << 0 << false << QStringList{};
    // Model 12 belongs to make 3 and series 7. When the ids stored with the vehicle disagree with
    // that, the view leaves the vehicle out instead of showing a wrong make.
    QTest::newRow("model of another make") << 12 << 4 << 7 << 2 << false << QStringList{};
    QTest::newRow("model of another series") << 12 << 3 << 8 << 2 << false << QStringList{};
}

void TestHistoryDatabase::view()
{
    QFETCH(int, model);
    QFETCH(int, make);
    QFETCH(int, series);
    QFETCH(int, measurements);
    QFETCH(bool, manual);
    QFETCH(QStringList, expected);

    CardRoot root;
    HistoryDatabase history;
    QVERIFY(history.init(kDbFile, m_modelDb));
    const qlonglong id = storeVehicle(model, make, series, measurements, manual);
    QVERIFY(id > 0);
    // Customer, plate, vehicle number and time are checked in the WHERE clause, so a wrong value
    // there shows as a missing row.
    QCOMPARE(rows(HistoryDatabase::database(),
                  QStringLiteral("SELECT make_name, model_type, hasAFS, kw, ccm, year, modelId, makeId, seriesId "
                                 "FROM carhistory_view WHERE carhistoryId = %1 AND customer = 'Customer' "
                                 "AND licenseplate = 'K-XY 1' AND vehicleIdNumber = 'VIN1' AND time IS NOT NULL")
                      .arg(id)),
             expected);
}

void TestHistoryDatabase::deleteDatabaseWhileAModelHoldsAQuery()
{
    CardRoot root;
    HistoryDatabase history;
    QVERIFY(history.init(kDbFile, m_modelDb));
    storeVehicle(12, 3, 7, 2, false);
    // The model keeps the query it is given, so its statement stays open on the connection. A
    // failing QVERIFY in here leaves the lambda alone; the row counts after each call catch that.
    const auto update = [](Vyx5SqlQueryModel &model) {
        QSqlQuery query(HistoryDatabase::database());
        QVERIFY(query.exec("SELECT customer, make_name FROM carhistory_view"));
        model.setQuery(query);
    };
    Vyx5SqlQueryModel model;
    update(model);
    QCOMPARE(model.rowCount(), 1);

    // Called on purpose while the model still holds its statement, as happens when a list is on
    // screen during a reset.
    HistoryDatabase::deleteDatabase();
    // Lets go of the query on the deleted database before the next one is run on the new.
    model.clear();
    update(model);
    QCOMPARE(model.rowCount(), 0);

    // The new database is complete: schema, foreign keys, attachment, view.
    const QSqlDatabase db = HistoryDatabase::database();
    QVERIFY(db.isValid() && db.isOpen());
    QCOMPARE(rows(db, "SELECT count(*) FROM carhistory"), QStringList({"0"}));
    QCOMPARE(rows(db, "PRAGMA foreign_keys"), QStringList({"1"}));
    // A different model than before the reset, stored to show that the view finds make_name in the
    // attached database again.
    storeVehicle(13, 3, 7, 2, false);
    update(model);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(0, "make_name").toString(), QString("Brevik"));
}

// A factory reset is the remedy for a file that start-up refused, before it
// got to attaching the model database.
void TestHistoryDatabase::deleteDatabaseRepairsARefusedFile()
{
    CardRoot root;
    const std::string file = root.mkdir("/mnt/sdcard/.vyx5/database") + "/vyx5.sqlite";
    QVERIFY(execOnFile(QString::fromStdString(file), kVersion1 + QStringList{"INSERT INTO vyx VALUES (3)"}));
    HistoryDatabase history;
    // The refusal comes at the version check. The reset below still needs the model database path,
    // so init() has to have kept it by then.
    QVERIFY(!history.init(kDbFile, m_modelDb));

    HistoryDatabase::deleteDatabase();
    const QSqlDatabase db = HistoryDatabase::database();
    QCOMPARE(rows(db, "SELECT schemaversion FROM vyx"), QStringList({"2"}));
    QCOMPARE(rows(db, "PRAGMA foreign_keys"), QStringList({"1"}));
    const qlonglong id = storeVehicle(12, 3, 7, 2, false);
    // The make name can come only from the attached model database, so this one query shows that
    // the schema, the attachment and the view are all in place.
    QCOMPARE(rows(db, QStringLiteral("SELECT make_name FROM carhistory_view WHERE carhistoryId = %1").arg(id)),
             QStringList({"Brevik"}));
}

// Each init keeps its model database with the connection; a reset attaches
// that one, not whatever another set-up saw before.
void TestHistoryDatabase::deleteDatabaseAttachesTheModelsOfItsInit()
{
    CardRoot root;
    // The first file comes again at the end. A path remembered from the first round would fail in
    // the second, and one lagging a round behind would fail in the second and third.
    for (const QString &models : {m_modelDb, m_otherModelDb, m_modelDb}) {
        HistoryDatabase history;
        QVERIFY(history.init(kDbFile, models));
        HistoryDatabase::deleteDatabase();
        const QString expected = models == m_modelDb ? "Brevik" : "Orvane";
        QCOMPARE(rows(HistoryDatabase::database(), "SELECT name FROM qxd.make WHERE id = 3"), QStringList(expected));
    }
}

void TestHistoryDatabase::withoutCard_data()
{
    QTest::addColumn<bool>("leftFolder");
    QTest::newRow("empty mount point") << false;
    // Written by a run without the card, on the root file system.
    QTest::newRow("database folder below the empty mount point") << true;
}

// No card: nothing is created or opened, also by a factory reset; the history
// statements fail like those of any database that did not open.
void TestHistoryDatabase::withoutCard()
{
    QFETCH(bool, leftFolder);
    TempRoot root;
    // The folder exists but nothing is mounted there. Its presence must not be taken for a card.
    if (leftFolder)
        root.mkdir("/mnt/sdcard/.vyx5/database");
    DebugCapture capture;
    HistoryDatabase history;
    QVERIFY(!history.init(kDbFile, m_modelDb));
    QVERIFY(capture.hasLine("Error: VYX database could not be opened: no SD card mounted at "
                            + QString::fromStdString(root.file("/mnt/sdcard"))));
    // deleteDatabase() normally sets up a new database. Without a card it must not create a file
    // in the mount point or leave a connection open.
    HistoryDatabase::deleteDatabase();
    QVERIFY(!HistoryDatabase::database().isOpen());
    QSqlQuery query(HistoryDatabase::database());
    QVERIFY(!query.exec("SELECT count(*) FROM carhistory"));
    // The mount point exists exactly if the case made it, so neither call has created a folder on
    // the way.
    QCOMPARE(QFile::exists(QString::fromStdString(root.file("/mnt/sdcard"))), leftFolder);
    QVERIFY(!QFile::exists(QString::fromStdString(root.file(HistoryDatabase::kDefaultFile))));

    // The card comes in: the next start opens the database as usual.
    root.markMounted("/mnt/sdcard");
    // The same object is used again: a failed init() must not prevent a later one from succeeding.
    QVERIFY(history.init(kDbFile, m_modelDb));
}

QTEST_GUILESS_MAIN(TestHistoryDatabase)
#include "test_historydatabase.moc"
