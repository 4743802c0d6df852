// The row operations of the history database on a real file, set up by init
// with the build's model database.

#include "camerapicture.h"
#include "historydatabase.h"
#include "measurement.h"
#include "sqltestsupport.h"
#include "temproot.h"

#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>

using vyx::test::DebugCapture;
using vyx::test::TempRoot;

namespace {

// Marks a rake that was not set. It is stored as NULL and comes back as this same value, so
// callers can compare with it directly.
constexpr double kUnset = std::numeric_limits<double>::max();

// A fresh history on a device root with the SD card in.
class History
{
public:
    // A constructor can't use QVERIFY to end the test, so the outcome is kept in m_ok and each
    // test checks ok() first. The ids stay 0 if the model table gives no row, and ok() is then
    // false as well.
    History()
    {
        m_root.markMounted("/mnt/sdcard");
        HistoryDatabase history;
        m_ok = history.init(QString::fromLatin1(HistoryDatabase::kDefaultFile), vyx::test::modelDbFixture());
        const QStringList model
                = vyx::test::rows(db(), "SELECT id, id_make, id_series FROM qxd.model WHERE id > 0 LIMIT 1");
        if (!model.isEmpty()) {
            // rows() joins the columns of a row with "|", so the parts follow the order of the
            // select: model, make, series.
            const QStringList ids = model.first().split('|');
            modelId = ids[0].toInt();
            makeId = ids[1].toInt();
            seriesId = ids[2].toInt();
        }
    }
    // The destructor body runs before the members are destroyed, so the connection is closed while
    // the root still exists.
    ~History() { db().close(); }

    bool ok() const { return m_ok && modelId > 0; }
    static QSqlDatabase db() { return HistoryDatabase::database(); }
    // Gives back success and prints nothing; callers check it, apart from the harmless DROP VIEW
    // IF EXISTS in pruning().
    static bool exec(const QString &sql)
    {
        QSqlQuery query(db());
        return query.exec(sql);
    }
    QStringList rows(const QString &sql) const { return vyx::test::rows(db(), sql); }
    // The first row, with its columns joined by "|", or a null text when the query fails or finds
    // nothing.
    QString one(const QString &sql) const { return rows(sql).value(0); }

    // Stores a vehicle of the fixture's first model and returns its new row id. Name and plate can
    // vary, the VIN is fixed.
    qlonglong storeCar(const QString &name = "Customer", const QString &plate = "K-XY 1")
    {
        return HistoryDatabase::storeCarInHistory(modelId, makeId, seriesId, name, plate, "VIN1");
    }
    // Maker comes before type here, and "85" (kW) before "1400" (ccm). loadCarHistory() hands them
    // back in a different order, which its test checks value by value.
    static qlonglong storeManualCar(const QString &name)
    {
        return HistoryDatabase::storeManualCarInHistory("Typed", "Model T", "2011-04", "ENG1", "85", "1400", name,
                                                        "K-M 1", "VINM");
    }

    int modelId = 0;
    int makeId = 0;
    int seriesId = 0;

private:
    TempRoot m_root;
    bool m_ok = false;
};

std::unique_ptr<Measurement> beam(int location, double pitch, const QImage &image = QImage(8, 8, QImage::Format_RGB32))
{
    auto m = std::make_unique<Measurement>(Measurement::LowBeam, location);
    m->setLux(12.5);
    m->setPitch(pitch);
    m->setYaw(0.25);
    m->setIsValid(true);
    m->setTime(QDateTime::fromSecsSinceEpoch(1700000000));
    QImage filled = image;
    // A new QImage has undefined pixels, hence the fill. A null image stays null, which the
    // refusal test needs.
    if (!filled.isNull())
        filled.fill(Qt::darkGray);
    m->setImage(filled);
    return m;
}

} // namespace

// There is no init() here: each test creates its own History, whose destructor closes the database
// even when a failed check returns early.
class TestHistoryOperations : public QObject
{
    Q_OBJECT

private slots:
    void measurementValuesRoundTrip_data();
    void measurementValuesRoundTrip();
    void resultValuesRoundTrip();
    void resultsRefused_data();
    void resultsRefused();
    void finalizeStoresInOrder();
    void newRowsGetTheirOwnIds();
    void vehicleTextsAreNeverNull();
    void loadCarHistory();
    void pruning_data();
    void pruning();
    void deleteCarHistoryEntry();
    void failuresAreLogged();
};

// A rake is stored as a whole number of tenths. The rows give the input, the stored text and the
// value read back, which can differ from the input by what was cut off.
void TestHistoryOperations::measurementValuesRoundTrip_data()
{
    QTest::addColumn<double>("rake");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("loaded");

    QTest::newRow("1.2") << 1.2 << "12" << 1.2;
    // As a double, 0.7f is about 0.69999999, so ten times it lies just below 7. Cutting alone
    // would store 6; the conversion has to absorb the float error first.
    QTest::newRow("the float setting 0.7") << double(0.7f) << "7" << 0.7;
    // -1.29 gives -12.9 tenths, cut to -12 and read back as -1.2. Rounding would give -13.
    QTest::newRow("cut toward zero") << -1.29 << "-12" << -1.2;
    QTest::newRow("unset rake is NULL") << kUnset << "NULL" << kUnset;
}

void TestHistoryOperations::measurementValuesRoundTrip()
{
    QFETCH(double, rake);
    QFETCH(QString, stored);
    QFETCH(double, loaded);

    History h;
    QVERIFY(h.ok());
    const qlonglong car = h.storeCar();
    // Norm is 1 and vehicle type 2, in that order, while loadMeasurement() returns the vehicle
    // type first. The different numbers would show a mix-up of the two.
    const qlonglong id = HistoryDatabase::storeMeasurement(int(car), 1, 2, rake, rake, 3, 10);
    QVERIFY(id > 0);
    // ifnull() makes a stored NULL visible as a word; read as text it would look the same as an
    // empty value.
    QCOMPARE(h.rows("SELECT ifnull(rake, 'NULL'), ifnull(fogRake, 'NULL') FROM measurements"),
             QStringList {stored + "|" + stored});

    int vehicleType = 0, norm = 0, direction = 0, distance = 0;
    double rakeBack = 0, fogBack = 0;
    QDateTime time;
    QVERIFY(HistoryDatabase::loadMeasurement(id, vehicleType, norm, rakeBack, fogBack, direction, distance, time));
    QCOMPARE(rakeBack, loaded);
    QCOMPARE(fogBack, loaded);
    QCOMPARE(norm, 1);
    QCOMPARE(vehicleType, 2);
    QCOMPARE(direction, 3);
    QCOMPARE(distance, 10);
    // The stored time is compared as a moment, with a minute to spare for a slow run. Reading the
    // stored UTC time as local time would be off by the zone's offset.
    QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
}

// One measured and one manual beam go through storage. Lux and angles are kept as whole
// thousandths, cut toward zero: -1.9996 becomes -1999 and returns as -1.999.
void TestHistoryOperations::resultValuesRoundTrip()
{
    History h;
    QVERIFY(h.ok());
    const qlonglong id = HistoryDatabase::storeMeasurement(int(h.storeCar()), 1, 1, 1.2, 0.0, 0, 10);
    const QImage picture = vyx::test::cameraPicture(501, 341, 7);
    auto measured = beam(Measurement::LeftBeam, -1.9996, QImage());
    measured->setImage(picture);
    auto manual = beam(Measurement::RightBeam, -0.9);
    // For a beam taken by hand, pitch and yaw are replaced on storing: -0.9 and 0.25 both become
    // -32767, which reads back as -32.767.
    manual->setIsManual(true);
    manual->setIsValid(false);
    QVERIFY(HistoryDatabase::storeMeasurementResult(id, Measurement::PreMeasurement, measured.get()));
    QVERIFY(HistoryDatabase::storeMeasurementResult(id, Measurement::PreMeasurement, manual.get()));
    QCOMPARE(h.rows("SELECT lux, pitch, yaw, valid, time FROM measure_results ORDER BY id"),
             QStringList({"12500|-1999|250|1|1700000000", "12500|-32767|-32767|0|1700000000"}));

    const QList<Measurement *> loaded = HistoryDatabase::loadMeasurementResults(id);
    // Checked before the next line, which takes element 0 and 1 without a test of its own.
    QCOMPARE(loaded.size(), 2);
    // The loaded objects belong to the caller, so both are put into owning pointers at once.
    const std::unique_ptr<Measurement> left(loaded[0]), right(loaded[1]);
    QCOMPARE(left->pitch(), -1.999);
    QCOMPARE(left->yaw(), 0.25);
    QCOMPARE(left->lux(), 12.5);
    QVERIFY(left->isValid() && !left->isManual());
    QCOMPARE(left->time(), QDateTime::fromSecsSinceEpoch(1700000000));
    QCOMPARE(left->image().size(), QSize(501, 341));
    // Images of different formats don't compare as equal, so the loaded one is converted first.
    // Equality of all pixels means that the picture has to be stored without loss.
    QVERIFY(left->image().convertToFormat(QImage::Format_RGB32) == picture);
    QVERIFY(right->isManual() && !right->isValid());
    QCOMPARE(right->pitch(), -32.767);
    QCOMPARE(right->yaw(), -32.767);
}

// Each row gives one beam, whether it may be stored and the log words expected if not. An empty
// log text means that the log isn't checked.
void TestHistoryOperations::resultsRefused_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("nullPicture");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("log");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("null picture") << 0.5 << false << true << false << "Error: Couldn't compress measurement image";
    QTest::newRow("NaN pitch") << nan << false << false << false << "Error: Can't store measurement result: pitch";
    // In thousandths 3e6 is 3000000000, more than a 32-bit integer can hold (2147483647). The
    // value is refused, not wrapped or clipped.
    QTest::newRow("huge pitch") << 3e6 << false << false << false << "Error: Can't store measurement result: pitch";
    // A manual beam's pitch is replaced by the fixed marker, so the NaN never has to be converted
    // and the result is stored.
    QTest::newRow("NaN pitch taken by hand") << nan << true << false << true << "";
}

void TestHistoryOperations::resultsRefused()
{
    QFETCH(double, pitch);
    QFETCH(bool, manual);
    QFETCH(bool, nullPicture);
    QFETCH(bool, stored);
    QFETCH(QString, log);

    History h;
    QVERIFY(h.ok());
    const qlonglong id = HistoryDatabase::storeMeasurement(int(h.storeCar()), 1, 1, 1.2, 0.0, 0, 10);
    auto m = beam(Measurement::LeftBeam, pitch, nullPicture ? QImage() : QImage(4, 4, QImage::Format_RGB32));
    m->setIsManual(manual);
    // Started after the setup, so the expected words can come only from the store call below.
    DebugCapture capture;
    QCOMPARE(HistoryDatabase::storeMeasurementResult(id, 0, m.get()), stored);
    // A refused result must leave no row behind, not even one without picture or pitch.
    QCOMPARE(h.one("SELECT count(*) FROM measure_results"), stored ? "1" : "0");
    if (!log.isEmpty())
        QVERIFY(capture.contains(log));
}

// As the measurement controller finishes a measurement: one transaction,
// both low beams before and after adjustment.
void TestHistoryOperations::finalizeStoresInOrder()
{
    History h;
    QVERIFY(h.ok());
    // Stored before the first transaction, so the rollback in the first pass leaves the vehicle
    // for the second.
    const qlonglong car = h.storeCar();
    // The first pass rolls back and must leave both tables empty; the second does the same work
    // and commits it. The store functions have to run inside the caller's transaction for that.
    for (const bool commit : {false, true}) {
        QVERIFY(History::db().transaction());
        const qlonglong id = HistoryDatabase::storeMeasurement(int(car), 1, 1, 1.2, 0.0, 0, 10);
        QVERIFY(id > 0);
        // Stored in the reverse of the expected order, right before left and post before pre. The
        // list can then come out right only if loading sorts by location and type.
        for (const int location : {Measurement::RightBeam, Measurement::LeftBeam})
            for (const int type : {Measurement::PostMeasurement, Measurement::PreMeasurement})
                QVERIFY(HistoryDatabase::storeMeasurementResult(id, type,
                                                                beam(location, location + type / 10.0).get()));
        QVERIFY(commit ? History::db().commit() : History::db().rollback());
        if (!commit) {
            // The two counts are joined without a separator, so "00" means no measurement and no
            // result.
            QCOMPARE(h.rows("SELECT (SELECT count(*) FROM measurements) || (SELECT count(*) FROM measure_results)"),
                     QStringList {"00"});
            continue;
        }
        // One vehicle and one measurement are far below the limits, so this clean-up must succeed
        // and remove nothing of what was just stored.
        QVERIFY(HistoryDatabase::deleteOldEntries());
        const QList<Measurement *> loaded = HistoryDatabase::loadMeasurementResults(id);
        QStringList order;
        for (Measurement *m : loaded) {
            // The pitch carries the identity of the beam: location plus type / 10. "1/1.1" is thus
            // the right beam (1) after adjustment (type 1).
            order << QString::number(m->beamLocation()) + "/" + QString::number(m->pitch());
            delete m;
        }
        QCOMPARE(order, QStringList({"0/0", "0/0.1", "1/1", "1/1.1"}));
        QCOMPARE(HistoryDatabase::countResultsForCarHistoryId(car), 4);
        QCOMPARE(HistoryDatabase::countMeasurementsForCarHistoryId(car), 1);
    }
}

void TestHistoryOperations::newRowsGetTheirOwnIds()
{
    History h;
    QVERIFY(h.ok());
    // A vehicle stored while another is touched in the same second: the
    // newest by time may be either.
    const qlonglong first = h.storeCar("First");
    QVERIFY(HistoryDatabase::storeMeasurement(int(first), 1, 1, 0, 0, 0, 10) > 0);
    const qlonglong second = h.storeCar("Second");
    // A larger id shows that the returned one belongs to the new row and not to the vehicle
    // touched just before.
    QVERIFY(second > first);
    QCOMPARE(h.one(QStringLiteral("SELECT name FROM carhistory WHERE id = %1").arg(second)), QString("Second"));

    // Two vehicles typed in within one second, each with its own manual row.
    const qlonglong manualA = History::storeManualCar("A");
    const qlonglong manualB = History::storeManualCar("B");
    QVERIFY(manualA > second && manualB > manualA);
    // The join pairs each manual row with its vehicle. Had both rows been attached to one vehicle,
    // the names would read A, A or B, B.
    QCOMPARE(h.rows("SELECT c.name FROM manual_carinformation m JOIN carhistory c ON c.id = m.id_carhistory "
                    "ORDER BY m.id_carhistory"),
             QStringList({"A", "B"}));
    QCOMPARE(h.one(QStringLiteral("SELECT id_carhistory FROM manual_carinformation WHERE id_carhistory = %1")
                           .arg(manualB)),
             QString::number(manualB));
    QVERIFY(HistoryDatabase::isManualVehicle(manualA));
    QVERIFY(!HistoryDatabase::isManualVehicle(first));

    // A measurement of a missing vehicle stores nothing.
    DebugCapture capture;
    QCOMPARE(HistoryDatabase::storeMeasurement(999, 1, 1, 0, 0, 0, 10), -1LL);
    QVERIFY(capture.contains("Error: Can't store measurement in history:"));
    // Still the one measurement of the first vehicle: the refused one left nothing.
    QCOMPARE(h.one("SELECT count(*) FROM measurements"), QString("1"));

    const qlonglong later = HistoryDatabase::storeMeasurement(int(second), 1, 1, 0, 0, 0, 10);
    // -1 asks for the newest measurement of any vehicle, while a real id limits the search to that
    // vehicle.
    QCOMPARE(HistoryDatabase::latestMeasurementId(-1), later);
    // The two stored measurements have neighbouring ids, since the refused one in between used up
    // none.
    QCOMPARE(HistoryDatabase::latestMeasurementId(first), later - 1);
    // No measurement is reported as 0, not as -1, so callers can tell "none yet" from a failed
    // query.
    QCOMPARE(HistoryDatabase::latestMeasurementId(manualA), 0LL);
    QCOMPARE(HistoryDatabase::countMeasurementsForCarHistoryId(manualA), 0);
    QCOMPARE(HistoryDatabase::countResultsForCarHistoryId(first), 0);
}

// QML's empty fields arrive as null texts; stored as NULL a vehicle would
// drop out of the plate search.
void TestHistoryOperations::vehicleTextsAreNeverNull()
{
    History h;
    QVERIFY(h.ok());
    // QString() is null, unlike "", and Qt's SQL layer binds a null text as NULL. The store
    // functions have to turn it into an empty text first.
    QVERIFY(HistoryDatabase::storeCarInHistory(h.modelId, h.makeId, h.seriesId, QString(), QString(), QString()) > 0);
    QVERIFY(HistoryDatabase::storeManualCarInHistory("M", "T", "", "", "", "", QString(), QString(), QString()) > 0);
    // IS NULL gives 0 for a stored text, so both vehicles must read 0|0|0. Selecting the columns
    // themselves couldn't tell NULL from empty.
    QCOMPARE(h.rows("SELECT name IS NULL, licenseplate IS NULL, vehicleIdNumber IS NULL FROM carhistory"),
             QStringList({"0|0|0", "0|0|0"}));
}

void TestHistoryOperations::loadCarHistory()
{
    History h;
    QVERIFY(h.ok());
    const qlonglong manual = History::storeManualCar("Ada");
    // This vehicle has model ids but no manual row. Loading it returns false and leaves the output
    // texts as they were.
    const qlonglong bare = h.storeCar();
    QString type, maker, ccm, kw, year, plate, vin, customer = "untouched";
    QVERIFY(!HistoryDatabase::loadCarHistory(bare, type, maker, ccm, kw, year, plate, vin, customer));
    QCOMPARE(customer, QString("untouched"));
    QVERIFY(HistoryDatabase::loadCarHistory(manual, type, maker, ccm, kw, year, plate, vin, customer));
    // The expected order is type, maker, ccm, kW, year, plate, VIN, customer, which is the order
    // of the output parameters and not that of storing.
    QCOMPARE(QStringList({type, maker, ccm, kw, year, plate, vin, customer}),
             QStringList({"Model T", "Typed", "1400", "85", "2011-04", "K-M 1", "VINM", "Ada"}));
    QCOMPARE(HistoryDatabase::latestCarHistoryId() > 0, true);
}

// Both tables are limited to 1500 rows. Each data row gives the sizes, extra statements to run
// before pruning, the expected return value and the state afterwards.
void TestHistoryOperations::pruning_data()
{
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<int>("measurements");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<bool>("ok");
    // vehicles|measurements|results|manual rows|lowest vehicle id|lowest measurement id
    QTest::addColumn<QString>("after");

    // Vehicle i is i minutes old-ordered (1 oldest); measurement i belongs to
    // vehicle i and has one result.
    QTest::newRow("1501 vehicles, 1400 measurements")
            << 1501 << 1400 << QStringList {} << true << "1500|1399|1399|0|2|2";
    // The vehicles fit, but 100 measurements are too many. Ids 1 to 100 go, so 101 is the lowest
    // left, and no vehicle is removed.
    QTest::newRow("1500 vehicles, 1600 measurements")
            << 1500 << 1600 << QStringList {} << true << "1500|1500|1500|0|1|101";
    // Vehicles 1 and 2 are removed. The manual row of vehicle 2 goes with it, and of ten
    // measurements eight remain, starting with 3.
    QTest::newRow("manual vehicle among the oldest")
            << 1502 << 10 << QStringList {"INSERT INTO manual_carinformation (id_carhistory, maker) VALUES (2, 'T')"}
            << true << "1500|8|8|0|3|3";
    // Two vehicles share the oldest time but just one has to go. The lower id loses, so vehicle 2
    // keeps its manual row and its measurement.
    QTest::newRow("equal oldest times")
            << 1501 << 10
            << QStringList {"UPDATE carhistory SET time = '2000-01-01 00:00:00' WHERE id IN (1, 2)",
                            "INSERT INTO manual_carinformation (id_carhistory, maker) VALUES (1, 'T'), (2, 'U')"}
            << true << "1500|9|9|1|2|2";
    // Exactly 1500 is still allowed; pruning starts with the first row above it.
    QTest::newRow("at the limit") << 1500 << 1500 << QStringList {} << true << "1500|1500|1500|0|1|1";
    // A count that fails deletes nothing.
    QTest::newRow("failing count")
            << 1501 << 1600
            << QStringList {"CREATE TEMP VIEW carhistory AS SELECT 1 AS id WHERE abs(-9223372036854775807 - 1)"}
            << false << "1501|1600|1600|0|1|1";
}

void TestHistoryOperations::pruning()
{
    QFETCH(int, vehicles);
    QFETCH(int, measurements);
    QFETCH(QStringList, setup);
    QFETCH(bool, ok);
    QFETCH(QString, after);

    History h;
    QVERIFY(h.ok());
    // The recursive query counts from 1 to %1 and inserts the rows in one statement, much faster
    // than one by one. Vehicle i gets a time i minutes after the start of 2020, so a lower id is
    // always older unless the setup changes it.
    QVERIFY(History::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO carhistory (id, id_model, id_make, id_series, time) "
                                         "SELECT i, 0, 0, 0, datetime('2020-01-01', '+' || i || ' minutes') FROM n")
                                  .arg(vehicles)));
    // The remainder wraps the measurements around the vehicles: with 1500 vehicles, measurement
    // 1500 belongs to vehicle 1500 and 1501 to vehicle 1 again.
    QVERIFY(History::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO measurements (id, id_carhistory) "
                                         "SELECT i, (i - 1) % %2 + 1 FROM n")
                                  .arg(measurements)
                                  .arg(vehicles)));
    QVERIFY(History::exec("INSERT INTO measure_results (id_measurement, beamType, beamLocation, measureType, time) "
                          "SELECT id, 1, 0, 0, 0 FROM measurements"));
    // Run after the bulk inserts, because the temporary view of the failing case shadows the
    // table, and SQLite can't insert into a plain view.
    for (const QString &sql : setup)
        QVERIFY(History::exec(sql));

    QCOMPARE(HistoryDatabase::deleteOldEntries(), ok);
    // Names in the temp schema are found before those of the main one. While the view exists, the
    // count below would read it and fail instead of counting the real vehicles.
    History::exec("DROP VIEW IF EXISTS temp.carhistory");
    QCOMPARE(h.one("SELECT (SELECT count(*) FROM carhistory) || '|' || (SELECT count(*) FROM measurements) || '|' || "
                   "(SELECT count(*) FROM measure_results) || '|' || (SELECT count(*) FROM manual_carinformation) || "
                   "'|' || (SELECT min(id) FROM carhistory) || '|' || (SELECT min(id) FROM measurements)"),
             after);
}

void TestHistoryOperations::deleteCarHistoryEntry()
{
    History h;
    QVERIFY(h.ok());
    const qlonglong manual = History::storeManualCar("Ada");
    const qlonglong measurement = HistoryDatabase::storeMeasurement(int(manual), 1, 1, 0, 0, 0, 10);
    // The temporary beam lives until the end of the full expression, so the raw pointer is valid
    // for the whole call.
    QVERIFY(HistoryDatabase::storeMeasurementResult(measurement, 0, beam(0, 0.5).get()));
    // A second vehicle that must survive, so that a delete without a proper condition would be
    // noticed.
    const qlonglong kept = History::storeManualCar("Bea");

    // A failing vehicle delete takes the manual delete back.
    QVERIFY(History::exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON carhistory BEGIN SELECT RAISE(ABORT, "
                          "'refused'); END"));
    DebugCapture capture;
    // The manual row is deleted before the vehicle. The trigger stops the second step, so the
    // manual row can still be there only if the first was rolled back.
    QVERIFY(!HistoryDatabase::deleteCarHistoryEntry(manual));
    QVERIFY(capture.contains("Error: Can't execute deleteCarHistoryEntry2"));
    QVERIFY(HistoryDatabase::isManualVehicle(manual));
    QVERIFY(History::exec("DROP TRIGGER refuse"));

    QVERIFY(HistoryDatabase::deleteCarHistoryEntry(manual));
    // One vehicle and one manual row are left, both of the kept entry. The measurement and its
    // result went with the deleted vehicle.
    QCOMPARE(h.one("SELECT (SELECT count(*) FROM carhistory) || (SELECT count(*) FROM manual_carinformation) || "
                   "(SELECT count(*) FROM measurements) || (SELECT count(*) FROM measure_results)"),
             QString("1100"));
    // Deleting an id that doesn't exist counts as success: no row is hit, but the statement runs.
    // The same holds for measurements below.
    QVERIFY(HistoryDatabase::deleteCarHistoryEntry(12345));
    QVERIFY(HistoryDatabase::isManualVehicle(kept));

    QVERIFY(HistoryDatabase::deleteMeasurmentEntry(12345));
    const qlonglong other = HistoryDatabase::storeMeasurement(int(kept), 1, 1, 0, 0, 0, 10);
    QVERIFY(HistoryDatabase::storeMeasurementResult(other, 0, beam(0, 0.5).get()));
    QVERIFY(HistoryDatabase::deleteMeasurmentEntry(other));
    // Deleting a measurement removes its results too, while its vehicle stays.
    QCOMPARE(h.one("SELECT (SELECT count(*) FROM measurements) || (SELECT count(*) FROM measure_results)"),
             QString("00"));
}

// Each operation made to fail: its result and its log words.
void TestHistoryOperations::failuresAreLogged()
{
    // The triggers let a statement be prepared and make it fail on execution, with the text
    // "refused" as the database error. Because they fire per row, a row must actually be hit.
    const QString refuseInsert
            = "CREATE TEMP TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END";
    const QString refuseUpdate
            = "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END";
    const QString refuseDelete
            = "CREATE TEMP TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END";
    // A view of the same name shadows the table; reading it fails.
    const QString failingView = "CREATE TEMP VIEW %1 AS SELECT 1 AS id, 1 AS time WHERE abs(-9223372036854775807 - 1)";
    // Without the table a statement fails as early as prepare, which reaches a different log line
    // than a trigger does.
    const QString dropResults = "DROP TABLE measure_results";
    // The results go first because their rows refer to the measurements.
    const QStringList dropMeasurements = {dropResults, "DROP TABLE measurements"};
    // Takes all output texts of loadCarHistory() at once; those cases look at the return value
    // alone.
    QString s;
    // Store and latest functions report failure with a negative id, so 0 counts as a success here.
    const auto ok = [](qlonglong v) { return v >= 0; };
    // One failure: the statements that break the database, the call, and words that must all
    // appear in the log. run() returns true when the operation claims success, so the loop expects
    // false.
    struct Case
    {
        const char *what;
        QStringList sabotage;
        std::function<bool()> run;
        QStringList log;
    };
    // The failing view also breaks deletes at prepare, since a view can't be modified. The manual
    // store case returns true as well if a second vehicle row is left over. In the manual step
    // case both log lines must appear: the delete goes on to the vehicle after its first step
    // failed.
    const Case cases[] = {
            {"store car",
             {refuseInsert.arg("carhistory")},
             [&] { return ok(HistoryDatabase::storeCarInHistory(0, 0, 0, "a", "b", "c")); },
             {"Error: Can't store car in history: refused"}},
            {"store manual car: neither row",
             {refuseInsert.arg("manual_carinformation")},
             [&] { return ok(History::storeManualCar("X")) || HistoryDatabase::countCarHistory() != 1; },
             {"Error: Can't store car information: refused"}},
            {"touch",
             {refuseUpdate.arg("carhistory")},
             [] { return HistoryDatabase::touchCarHistory(1); },
             {"Error: Can't update car in history:", "refused"}},
            {"latest vehicle",
             {failingView.arg("carhistory")},
             [&] { return ok(HistoryDatabase::latestCarHistoryId()); },
             {"integer overflow"}},
            {"is manual",
             {"DROP TABLE manual_carinformation"},
             [] { return HistoryDatabase::isManualVehicle(1); },
             {"Error: Can't prepare isManualVehicle query", "no such table: manual_carinformation"}},
            {"count results",
             {dropResults},
             [] { return HistoryDatabase::countResultsForCarHistoryId(1) >= 0; },
             {"Error: Can't prepare countResultsForCarHistoryId query"}},
            {"count measurements of a vehicle",
             dropMeasurements,
             [] { return HistoryDatabase::countMeasurementsForCarHistoryId(1) >= 0; },
             {"Error: Can't prepare countMeasurementsForCarHistoryId query"}},
            {"count vehicles",
             {failingView.arg("carhistory")},
             [] { return HistoryDatabase::countCarHistory() >= 0; },
             {"Error: SELECT count(*) FROM carhistory", "integer overflow"}},
            {"count measurements",
             {failingView.arg("measurements")},
             [] { return HistoryDatabase::countMeasurements() >= 0; },
             {"Error: SELECT count(*) FROM measurements", "integer overflow"}},
            {"prune vehicles",
             {failingView.arg("carhistory")},
             [] { return HistoryDatabase::deleteOldCarHistory(1); },
             {"Error: Can't prepare deleteOldCarHistory statement"}},
            {"prune measurements",
             {failingView.arg("measurements")},
             [] { return HistoryDatabase::deleteOldMeasurements(1); },
             {"Error: Can't prepare deleteOldMeasurements statement"}},
            {"delete vehicle, manual step",
             {"DROP TABLE manual_carinformation", refuseDelete.arg("carhistory")},
             [] { return HistoryDatabase::deleteCarHistoryEntry(1); },
             {"Error: Can't prepare deleteCarHistoryEntry1", "Error: Can't execute deleteCarHistoryEntry2"}},
            {"delete vehicle, prepare",
             {failingView.arg("carhistory")},
             [] { return HistoryDatabase::deleteCarHistoryEntry(1); },
             {"Error: Can't prepare deleteCarHistoryEntry2"}},
            {"delete measurement, prepare",
             {failingView.arg("measurements")},
             [] { return HistoryDatabase::deleteMeasurmentEntry(1); },
             {"Error: Can't prepare deleteMeasurmentEntry"}},
            {"delete measurement, execute",
             {refuseDelete.arg("measurements")},
             [] { return HistoryDatabase::deleteMeasurmentEntry(1); },
             {"Error: Can't execute deleteMeasurmentEntry"}},
            {"store measurement",
             {refuseInsert.arg("measurements")},
             [&] { return ok(HistoryDatabase::storeMeasurement(1, 1, 1, 1.2, 0.0, 0, 10)); },
             {"Error: Can't store measurement in history:", "refused", ":rake"}},
            {"latest measurement",
             dropMeasurements,
             [&] { return ok(HistoryDatabase::latestMeasurementId(1)); },
             {"Error: Can't prepare latestMeasurementId statement"}},
            {"load measurement, prepare",
             dropMeasurements,
             [] {
                 // One variable serves several output parameters, as the values don't matter when
                 // the call must fail.
                 int i = 0;
                 double d = 0;
                 return HistoryDatabase::loadMeasurement(1, i, i, d, d, i, i);
             },
             {"Error: Can't prepare loadMeasurement query"}},
            {"load measurement, no row",
             {},
             [] {
                 // Nothing is broken here: the query runs but finds no row 99. That too must
                 // return false and log the bound values.
                 int i = 0;
                 double d = 0;
                 return HistoryDatabase::loadMeasurement(99, i, i, d, d, i, i);
             },
             {"Error: Can't load measurement from history:", ":id"}},
            {"load results",
             {dropResults},
             [] { return !HistoryDatabase::loadMeasurementResults(1).isEmpty(); },
             {"Error: Can't load measurement from history:"}},
            {"load vehicle, prepare",
             {"DROP VIEW carhistory_view"},
             [&] { return HistoryDatabase::loadCarHistory(1, s, s, s, s, s, s, s, s); },
             {"Error: Can't prepare loadCarHistory query"}},
            {"load vehicle, no row",
             {},
             [&] { return HistoryDatabase::loadCarHistory(99, s, s, s, s, s, s, s, s); },
             {"Error: Can't load car details from history:"}},
            {"store result",
             {refuseInsert.arg("measure_results")},
             [] { return HistoryDatabase::storeMeasurementResult(1, 0, beam(0, 0.5).get()); },
             {"Error: Can't store measurement result:", "refused"}},
    };
    for (const Case &c : cases) {
        // A new history per case, so dropped tables, views and triggers of one case can't reach
        // the next.
        History h;
        QVERIFY(h.ok());
        // Vehicle 1 with measurement 1 and its result.
        const qlonglong measurement = HistoryDatabase::storeMeasurement(int(h.storeCar()), 1, 1, 0, 0, 0, 10);
        QVERIFY(HistoryDatabase::storeMeasurementResult(measurement, 0, beam(0, 0.5).get()));
        // Applied after the setup rows are stored; an insert trigger or a dropped table would
        // already stop those.
        for (const QString &sql : c.sabotage)
            QVERIFY2(History::exec(sql), qPrintable(sql));
        // Created after the sabotage, so messages from the setup can't satisfy the expected log
        // words.
        DebugCapture capture;
        // The case name is passed along because all cases share this line and the line number
        // alone wouldn't tell them apart.
        QVERIFY2(!c.run(), c.what);
        // The words are searched one at a time. On a miss all captured messages are printed, which
        // shows what was logged instead.
        for (const QString &line : c.log)
            QVERIFY2(capture.contains(line),
                     qPrintable(QString(c.what) + ": " + line + "\n" + capture.messages().join('\n')));
    }
}

QTEST_MAIN(TestHistoryOperations)
#include "test_historyoperations.moc"
