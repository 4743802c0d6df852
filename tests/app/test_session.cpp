// The session object on a real history file: its start and reset values and
// signals, and the history work of choosing, reusing and dropping a car.

#include "historydatabase.h"
#include "temproot.h"
#include "vyx5sessionconfig.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTest>

#include <functional>

using vyx::test::TempRoot;

namespace {

using Session = Vyx5SessionConfig;

// The names of the signals an object emits, in order, with their values.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Connects each signal the source's own class declares to hit(). Starting at methodOffset()
    // leaves out inherited ones such as destroyed or objectNameChanged. One slot serves them all
    // because a slot may take fewer arguments than the signal passes.
    explicit SignalLog(QObject *source)
    {
        const QMetaObject *meta = source->metaObject();
        const QMetaMethod hit = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(source, meta->method(i), this, hit);
        }
    }
    // Grows for as long as the log lives and is not emptied in between. A case that wants to see
    // one step alone creates a new log right before it.
    QStringList names;

private slots:
    // sender() and senderSignalIndex() are valid only inside a slot called directly by the signal,
    // so the name has to be taken here and not later.
    void hit() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};

// A fresh history on a device root with the SD card in.
class History
{
public:
    History()
    {
        // The card has to count as mounted before init opens the history on it.
        m_root.markMounted("/mnt/sdcard");
        m_ok = HistoryDatabase().init(QString::fromLatin1(HistoryDatabase::kDefaultFile),
                                      qEnvironmentVariable("VYX_BINARY_DIR") + "/qxd_mdb.sqlite");
        QSqlQuery model(HistoryDatabase::database());
        // Takes some real model with its make and series, so that the stored cars refer to
        // existing rows. If none is found the ids stay 0 and ok() is false.
        if (model.exec("SELECT id, id_make, id_series FROM qxd.model WHERE id > 0 LIMIT 1") && model.next()) {
            modelId = model.value(0).toInt();
            makeId = model.value(1).toInt();
            seriesId = model.value(2).toInt();
        }
    }
    // Runs before the members are destroyed, so the database is closed while the folder in m_root
    // still exists.
    ~History() { HistoryDatabase::database().close(); }
    bool ok() const { return m_ok && modelId > 0; }
    static bool exec(const QString &sql) { return QSqlQuery(HistoryDatabase::database()).exec(sql); }
    // Returns the first column of the first row as a number, or -1 if the query fails or finds no
    // row, so that a failed query is not mistaken for a count of 0.
    static int count(const QString &sql)
    {
        QSqlQuery query(HistoryDatabase::database());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }
    // Stores the same car data on each call, so two cars made this way differ only in what the
    // store itself gives them, such as the id returned.
    qlonglong storeCar() const
    {
        return HistoryDatabase::storeCarInHistory(modelId, makeId, seriesId, "Other", "B-O 1", "VIN0");
    }

    int modelId = 0;
    int makeId = 0;
    int seriesId = 0;

private:
    TempRoot m_root;
    bool m_ok = false;
};

} // namespace

// Cases that touch the history create their own History and check ok() first; the others use a
// bare session without a database. No case depends on one before it.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void freshObject();
    void validAdditionalInfo_data();
    void validAdditionalInfo();
    void resetAnnouncesEverythingButTheCar();
    void resetVehicleDataKeepsTheRest();
    void settersAnnounceChangesOnly();
    void modelIndexFollowsRowMoves();
    void carsStoredInOneSecondKeepTheirOwnIds();
    void failedStoreAdoptsNoOtherCar();
    void checkRemoveCarWithoutHistory_data();
    void checkRemoveCarWithoutHistory();
    void tryLoadMeasurementData();
    void storeMeasurement();
};

void TestSession::freshObject()
{
    Session session;
    QCOMPARE(session.sessionType(), Session::NoSession);
    QCOMPARE(session.carRegistrationDate(), QString("unknown"));
    QCOMPARE(session.carHistoryId(), -1LL);
    QCOMPARE(session.rake(), Session::kUnsetRake);
    QCOMPARE(session.fogRake_SAE(), 100.0f);
    QCOMPARE(session.mountHeight_SAE(), 0);
    QCOMPARE(session.tecDocId(), 0u);
    QVERIFY(!session.makeModelIndex().isValid());
    QVERIFY(!session.validAdditionalInfo());
}

void TestSession::validAdditionalInfo_data()
{
    // Names the one value to take back after all have been set; an empty name takes back nothing.
    // A new row also needs an entry in the unsetters map of the test.
    QTest::addColumn<QString>("unset");
    QTest::addColumn<bool>("valid");
    QTest::newRow("everything set") << QString() << true;
    for (const char *name : {"sessionType", "vehicleType", "rake", "fogRake", "distance", "norm", "drivingDirection"})
        QTest::newRow(name) << QString(name) << false;
    // What a measurement does not need is not looked at.
    QTest::newRow("afs and texts") << QString("afs") << true;
}

void TestSession::validAdditionalInfo()
{
    QFETCH(QString, unset);
    QFETCH(bool, valid);
    Session session;
    session.setSessionType(Session::QuickSession);
    session.setVehicleType(1);
    session.setRake(1.2);
    session.setFogRake(2.0);
    session.setDistance(10);
    session.setNorm(0);
    session.setDrivingDirection(1);
    session.setAfs(true);
    // The rake gets the largest double written out and the fog rake the named constant: both must
    // count as unset. For the -1 entries 0 is a real value, as the norm 0 set above shows.
    const QMap<QString, std::function<void()>> unsetters{
        {"sessionType", [&] { session.setSessionType(Session::NoSession); }},
        {"vehicleType", [&] { session.setVehicleType(-1); }},
        {"rake", [&] { session.setRake(1.7976931348623157e308); }},
        {"fogRake", [&] { session.setFogRake(Session::kUnsetRake); }},
        {"distance", [&] { session.setDistance(-1); }},
        {"norm", [&] { session.setNorm(-1); }},
        {"drivingDirection", [&] { session.setDrivingDirection(-1); }},
        {"afs", [&] { session.setAfs(false); }},
    };
    // A name missing from the map would yield an empty function, and calling that throws.
    if (!unset.isEmpty())
        unsetters.value(unset)();
    QCOMPARE(session.validAdditionalInfo(), valid);
}

// The whole reset, announced even where nothing changed; the car's id
// silently.
void TestSession::resetAnnouncesEverythingButTheCar()
{
    Session session;
    // The id is set and reset before the log is attached, so the second reset finds nothing left
    // to change and still has to emit the whole list, in this order.
    session.reuseCarFromHistory(5);
    session.reset();
    QCOMPARE(session.carHistoryId(), -1LL);

    SignalLog log(&session);
    session.reset();
    QCOMPARE(log.names, (QStringList{"sessionTypeChanged", "carMakerChanged", "carModelChanged",
                                     "customerNameChanged", "licensePlateChanged", "vehicleIdNumberChanged",
                                     "carRegistrationDateChanged", "vehicleTypeChanged", "rakeChanged",
                                     "fogRakeChanged", "distanceChanged", "normChanged", "drivingDirectionChanged",
                                     "afsChanged", "supportsAfsChanged", "manualDataChanged",
                                     "asanetworkOrderNumberChanged"}));
}

void TestSession::resetVehicleDataKeepsTheRest()
{
    // Created before the session, so the model outlives the session that holds an index into it.
    QStringListModel makes({"A", "B"});
    Session session;
    session.setCarMaker("Maker");
    session.setCustomerName("Customer");
    session.setRake(1.5);
    session.setKwData(85);
    session.setMakeModelIndex(makes.index(1));
    session.reuseCarFromHistory(7);

    session.resetVehicleData();
    QCOMPARE(session.carMaker(), QString());
    QVERIFY(!session.kwData().isValid());
    QVERIFY(!session.makeModelIndex().isValid());
    QCOMPARE(session.customerName(), QString("Customer"));
    QCOMPARE(session.rake(), 1.5);
    // The car id survives as well, although it points to a car whose data has just been cleared:
    // only the full reset() drops it.
    QCOMPARE(session.carHistoryId(), 7LL);
}

// Setters announce a new value once; the SAE height as a double; engine
// code and short name never.
void TestSession::settersAnnounceChangesOnly()
{
    Session session;
    SignalLog log(&session);
    // The log keeps names only; this spy is for the signal's argument.
    QSignalSpy height(&session, &Session::mountHeight_SAEChanged);
    session.setMountHeight_SAE(3);
    session.setMountHeight_SAE(3);
    QCOMPARE(height.count(), 1);
    QCOMPARE(height.first().first(), QVariant(3.0));

    session.setKwData(QString("85"));
    session.setKwData(QString("85"));
    session.setEngineCodeData(QString("ENG"));
    session.setShortNameData(QString("S"));
    session.setCustomerName("A");
    session.setCustomerName("A");
    // The id is already -1 in a new session, yet the signal is expected below: this call announces
    // even without a change, unlike the setters above.
    session.reuseCarFromHistory(-1);
    QCOMPARE(log.names, (QStringList{"mountHeight_SAEChanged", "kwDataChanged", "customerNameChanged",
                                     "carHistoryIdChanged"}));
}

void TestSession::modelIndexFollowsRowMoves()
{
    QStringListModel series({"S1", "S2", "S3"});
    Session session;
    session.setSeriesModelIndex(series.index(2));
    // Moves row 2 in front of row 0, so S1, S2, S3 becomes S3, S1, S2. An index that merely
    // remembered its number would still say 2 and now show S2; the session's must say 0 and still
    // show S3.
    QVERIFY(series.moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
    QCOMPARE(session.seriesModelIndex().row(), 0);
    QCOMPARE(session.seriesModelIndex().data().toString(), QString("S3"));
}

// The car's row has the same time as the one before it: only the store's
// own id tells them apart.
void TestSession::carsStoredInOneSecondKeepTheirOwnIds()
{
    History history;
    QVERIFY(history.ok());
    Session session;
    QSignalSpy adopted(&session, &Session::carHistoryIdChanged);
    QList<qlonglong> ids;
    for (const char *customer : {"First", "Second", "Third"}) {
        session.setCustomerName(customer);
        session.finalizeCarSelection(history.modelId, history.makeId, history.seriesId);
        ids << session.carHistoryId();
        // The row with the adopted id must carry the name just set. Had the session taken over an
        // earlier car's row, the name would not match and the count would be 0.
        QCOMPARE(History::count(QString("SELECT count(*) FROM carhistory WHERE id = %1 AND name = '%2'")
                                        .arg(session.carHistoryId())
                                        .arg(customer)),
                 1);
    }
    QCOMPARE(adopted.count(), 3);
    QCOMPARE(QSet<qlonglong>(ids.begin(), ids.end()).size(), 3);

    // The typed-in car takes the other way into the table and must get a new id as well, not keep
    // the third car's.
    session.setManualData(true);
    session.setCarMaker("Typed");
    session.setKwData(QString("85"));
    session.finalizeManualCarSelection();
    QVERIFY(!ids.contains(session.carHistoryId()));
    QVERIFY(HistoryDatabase::isManualVehicle(session.carHistoryId()));
}

// A store that fails leaves the session without a car, not with the newest
// car of the table, which is another customer's.
void TestSession::failedStoreAdoptsNoOtherCar()
{
    History history;
    QVERIFY(history.ok());
    // Puts a car into the table first. Without it there would be no newest car to adopt by
    // mistake, and the case could not fail that way.
    QVERIFY(history.storeCar() > 0);
    // Makes SQLite refuse each further insert into carhistory while reading goes on working, so
    // only the store itself fails.
    QVERIFY(History::exec("CREATE TRIGGER refuse BEFORE INSERT ON carhistory "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Session session;
    session.finalizeCarSelection(history.modelId, history.makeId, history.seriesId);
    QCOMPARE(session.carHistoryId(), -1LL);
    session.finalizeManualCarSelection();
    QCOMPARE(session.carHistoryId(), -1LL);
}

// Each row gives a kind of car and what two methods do with it. They differ for a car typed in by
// hand: checkRemoveCarWithoutHistory keeps it, dropStoredCarWithoutResults deletes it.
void TestSession::checkRemoveCarWithoutHistory_data()
{
    QTest::addColumn<QString>("car");
    QTest::addColumn<bool>("kept");
    // Kept by dropStoredCarWithoutResults as well.
    QTest::addColumn<bool>("keptOnBack");
    QTest::newRow("no measurement") << "plain" << false << false;
    QTest::newRow("measurements without results") << "measured" << false << false;
    QTest::newRow("typed in by hand") << "manual" << true << false;
    QTest::newRow("with results") << "results" << true << true;
    QTest::newRow("results not countable") << "count fails" << true << true;
}

void TestSession::checkRemoveCarWithoutHistory()
{
    QFETCH(QString, car);
    QFETCH(bool, kept);
    History history;
    QVERIFY(history.ok());
    const qlonglong id = car == "manual"
                                 ? HistoryDatabase::storeManualCarInHistory("M", "T", "2011", "E", "1", "2", "C", "P", "V")
                                 : history.storeCar();
    QVERIFY(id > 0);
    // Builds up in steps: "measured" gets a measurement only, "results" and "count fails" also a
    // result row.
    if (car != "plain" && car != "manual") {
        const qlonglong measurement = HistoryDatabase::storeMeasurement(int(id), 0, 1, 1.0, 2.0, 1, 10);
        QVERIFY(measurement > 0);
        if (car != "measured") {
            QVERIFY(History::exec(QString("INSERT INTO measure_results (id_measurement, beamType, beamLocation, "
                                          "measureType, time) VALUES (%1, 0, 0, 0, CURRENT_TIMESTAMP)")
                                          .arg(measurement)));
        }
    }
    // With the table renamed the results can no longer be counted. A failed count must not be
    // taken for "no results", or a car with results would be deleted.
    if (car == "count fails")
        QVERIFY(History::exec("ALTER TABLE measure_results RENAME TO measure_results_gone"));

    Session session;
    session.checkRemoveCarWithoutHistory(int(id));
    const QString count = QString("SELECT count(*) FROM carhistory WHERE id = %1").arg(id);
    QCOMPARE(History::count(count), kept ? 1 : 0);

    QFETCH(bool, keptOnBack);
    // The second method works on the session's own car, so the id is adopted first. For "plain"
    // and "measured" the row is already gone by now and what is left to check is that the id
    // returns to -1; the typed-in car goes from 1 row to 0 here.
    session.reuseCarFromHistory(int(id));
    session.dropStoredCarWithoutResults();
    QCOMPARE(History::count(count), keptOnBack ? 1 : 0);
    QCOMPARE(session.carHistoryId(), keptOnBack ? id : -1);
}

void TestSession::tryLoadMeasurementData()
{
    History history;
    QVERIFY(history.ok());
    const qlonglong id = history.storeCar();
    Session session;
    session.setRake(3.0);
    SignalLog silent(&session);
    // The car has no measurement yet: the call reports failure, emits nothing and leaves the rake
    // at 3.0.
    QVERIFY(!session.tryLoadMeasurementData(id));
    QVERIFY(silent.names.isEmpty());
    QCOMPARE(session.rake(), 3.0);

    // Differs from the next measurement in each value, so loading the older one instead would
    // show: the norm would be 1 and not 0, the distance 5 and not 10.
    QVERIFY(HistoryDatabase::storeMeasurement(int(id), 1, 2, 1.0, 1.0, 0, 5) > 0);
    QVERIFY(HistoryDatabase::storeMeasurement(int(id), 0, 1, 1.26, 2.34, 1, 10) > 0);
    SignalLog log(&session);
    QVERIFY(session.tryLoadMeasurementData(id));
    QCOMPARE(log.names, (QStringList{"vehicleTypeChanged", "normChanged", "rakeChanged", "fogRakeChanged",
                                     "drivingDirectionChanged", "distanceChanged"}));
    QCOMPARE(session.vehicleType(), 1);
    QCOMPARE(session.norm(), 0);
    // Stored as 1.26 and read back as 1.2: cut after one decimal, since rounding would give 1.3.
    // In the same way 2.34 becomes 2.3.
    QCOMPARE(session.rake(), 1.2);
    QCOMPARE(session.fogRake(), 2.3);
    QCOMPARE(session.drivingDirection(), 1);
    QCOMPARE(session.distance(), 10);
}

void TestSession::storeMeasurement()
{
    History history;
    QVERIFY(history.ok());
    Session session;
    // No car is chosen, so there is nothing to attach a measurement to and the answer is -1. The
    // id 999 below has no row in the new history and must be refused as well.
    QCOMPARE(session.storeMeasurement(), -1LL);
    session.reuseCarFromHistory(999);
    QCOMPARE(session.storeMeasurement(), -1LL);

    const qlonglong car = history.storeCar();
    session.reuseCarFromHistory(int(car));
    session.setNorm(0);
    session.setRake(1.0);
    const qlonglong first = session.storeMeasurement();
    // Another car's newer measurement does not become this one's.
    QVERIFY(HistoryDatabase::storeMeasurement(int(history.storeCar()), 0, 1, 1.0, 1.0, 0, 5) > first);
    QVERIFY(HistoryDatabase::latestMeasurementId(car) == first);
    // Checks the stored row too: it has to refer to the session's car, not to the second one
    // stored since.
    QCOMPARE(History::count(QString("SELECT id_carhistory FROM measurements WHERE id = %1").arg(first)), int(car));
}

// The session and the history need no window, so the test runs on a plain core application without
// a display.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
