// The beam, car-history and report lists on a real history set up by init
// with the build's model database. The test runs three hours east of UTC
// (TZ set by CMake), so that a local day and a UTC day differ.

#include "beammodel.h"
#include "carhistorymodel.h"
#include "historydatabase.h"
#include "modeldatabase.h"
#include "reportmodel.h"
#include "sqltestsupport.h"
#include "temproot.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

using vyx::test::DebugCapture;
using vyx::test::TempRoot;

namespace {

// Every row's value of one column, joined by ",".
QString column(const Vyx5SqlQueryModel &model, const char *name)
{
    // rowCount() covers just the rows fetched so far, so the query is drained first. The cast is
    // needed because fetchMore() isn't const.
    while (model.canFetchMore())
        const_cast<Vyx5SqlQueryModel &>(model).fetchMore();
    QStringList values;
    // A NULL value reads as an empty text, and a list without rows gives an empty result, which is
    // what the "nothing found" cases compare with.
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(row, QString::fromLatin1(name)).toString();
    return values.join(',');
}

// Compared word for word with the query the report model ran, so spacing and the trailing space
// count: the test appends "AND (" directly. DISTINCT matters because the join gives one row per
// result, and measurement 1 has two results.
const char kReportStatement[]
        = "SELECT DISTINCT measurements.id as measurementId, measurements.time, measurements.id_carhistory as "
          "carHistoryId, carhistory.name, carhistory.licenseplate FROM measurements, measure_results INNER JOIN "
          "carhistory ON measurements.id_carhistory=carhistory.id WHERE measure_results.id_measurement=measurementId ";

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and once per data row where a
// matching _data function exists. No row therefore sees the changes another one made.
class TestHistoryListModels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void beams_data();
    void beams();
    void beamIcons();
    void beamNamesInEnglish();
    void carHistorySearch_data();
    void carHistorySearch();
    void carHistoryDays_data();
    void carHistoryDays();
    void carHistoryCountSignal();
    void reports_data();
    void reports();
    void reportStatementAndBinding();
    void afterDeleteDatabase();

private:
    // Runs one statement on the shared history connection. A failure is printed with its SQL,
    // because the QVERIFY around the call would report no more than a false value.
    bool exec(const QString &sql)
    {
        QSqlQuery query(HistoryDatabase::database());
        if (!query.exec(sql))
            qWarning() << sql << query.lastError().text();
        // A query is active after a successful exec() and inactive after a failed one, so this is
        // the success of the statement.
        return query.isActive();
    }

    // Held by pointer so that init() can build a new root for each run and cleanup() can drop it
    // after the databases are closed.
    std::unique_ptr<TempRoot> m_root;
};

// A history of four vehicles (newest last): three with measurements, a
// typed-in one without plate. Times are UTC as stored; the local day (UTC+3)
// of each measurement is noted.
void TestHistoryListModels::init()
{
    // The root and its mounted card are set up before either database is opened.
    m_root = std::make_unique<TempRoot>();
    m_root->markMounted("/mnt/sdcard");
    QVERIFY(ModelDatabase().open(vyx::test::modelDbFixture()));
    HistoryDatabase history;
    QVERIFY(history.init(QString::fromLatin1(HistoryDatabase::kDefaultFile), vyx::test::modelDbFixture()));
    // The history connection reaches the model database under the name qxd. The three ids are
    // joined with ", " in the order of the insert below (model, make, series), so the text can be
    // pasted straight into its VALUES lists.
    const QStringList model = vyx::test::rows(HistoryDatabase::database(),
                                              "SELECT id || ', ' || id_make || ', ' || id_series FROM "
                                              "qxd.model WHERE id > 0 LIMIT 1");
    QCOMPARE(model.size(), 1);
    const QString ids = model.first();
    // The times rise with the id, so newest first means 4, 3, 2, 1. Vehicle 3 has "%" and "_" in
    // its name, and vehicle 4 has zero ids and a NULL plate, which the search cases depend on.
    QVERIFY(exec("INSERT INTO carhistory (id, id_model, id_make, id_series, name, licenseplate, vehicleIdNumber, time) "
                 "VALUES (1, "
                 + ids
                 + ", 'Anna Schmidt', 'K-AB 123', 'WVW111', '2024-05-01 10:00:00'), "
                   "(2, "
                 + ids
                 + ", 'Bernd Meier', 'B-CD 45', 'WBA222', '2024-05-02 10:00:00'), "
                   "(3, "
                 + ids
                 + ", '100% Service_GmbH', 'M-EF 6', 'ZFA333', '2024-05-03 10:00:00'), "
                   "(4, 0, 0, 0, 'Null Plate', NULL, 'VIN4', '2024-05-04 10:00:00')"));
    QVERIFY(exec("INSERT INTO manual_carinformation (id_carhistory, maker, model) VALUES (4, 'Typed', 'T')"));
    // Ids and times are deliberately out of step: newest first is 2, 3, 1, 4. A list sorted by id
    // would fail the report cases.
    QVERIFY(exec("INSERT INTO measurements (id, id_carhistory, time) VALUES "
                 "(1, 1, '2024-05-04 22:30:00')," // local 05-05 01:30
                 "(2, 2, '2024-05-05 22:00:00')," // local 05-06 01:00
                 "(3, 3, '2024-05-05 12:00:00')," // local 05-05 15:00
                 "(4, 3, '2024-04-01 10:00:00')"));
    // Measurements 1, 2 and 4 have two results each, so a join that didn't collapse duplicates
    // would list them twice.
    QVERIFY(exec("INSERT INTO measure_results (id_measurement, beamType, beamLocation, measureType, time) VALUES "
                 "(1, 1, 0, 0, 0), (1, 1, 1, 0, 0), (2, 1, 0, 0, 0), (2, 1, 1, 0, 0), (3, 1, 0, 0, 0), "
                 "(4, 1, 0, 0, 0), (4, 1, 0, 1, 0)"));
}

// Runs after a failed test as well. Both connections are closed before the root they were set up
// under goes away.
void TestHistoryListModels::cleanup()
{
    HistoryDatabase::database().close();
    ModelDatabase().close();
    m_root.reset();
}

// Calls separated by ";" run in order on one model, which is how the rows check what it remembers.
// "M,K" and "OWN" are placeholders that beams() fills with a real vehicle and its beam ids.
void TestHistoryListModels::beams_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("beamTypes");

    // Each call: "m,k,afs,sae,vol", "afs" or "sae,vol" (0/1 flags).
    QTest::newRow("default") << "0,0,0,0,0"
                             << "1,2,3";
    // With SAE the first entry, type 1, gives way to 11, or to 10 once the last flag is set. Types
    // 2 and 3 stay as they are.
    QTest::newRow("SAE, right-hand traffic") << "-1,-1,0,1,0"
                                             << "11,2,3";
    QTest::newRow("SAE, left-hand traffic") << "-1,-1,0,1,1"
                                            << "10,2,3";
    // All three flags are set, and AFS wins over SAE: the list holds the vehicle's beams, not 10
    // or 11.
    QTest::newRow("AFS lists the vehicle's own beams") << "M,K,1,1,1"
                                                       << "OWN";
    QTest::newRow("AFS without instructions is empty") << "0,0,1,0,0"
                                                       << "";
    // The one-flag form uses the ids of an earlier call. On a new model these are still -1 and
    // match no instruction.
    QTest::newRow("AFS right after construction: ids -1") << "1"
                                                          << "";
    QTest::newRow("AFS with the remembered vehicle") << "M,K,0,0,0;1"
                                                     << "OWN";
    // The second call sets SAE but leaves AFS on from the first, so the list is still the
    // vehicle's own and not 11,2,3.
    QTest::newRow("SAE form keeps vehicle and AFS") << "M,K,1,0,0;1,0"
                                                    << "OWN";
    QTest::newRow("SAE form without AFS") << "M,K,0,0,0;1,1"
                                          << "10,2,3";
}

void TestHistoryListModels::beams()
{
    QFETCH(QString, calls);
    QFETCH(QString, beamTypes);

    // A vehicle with AFS beams of its own in the fixture.
    const QStringList afs = vyx::test::rows(ModelDatabase::database(),
                                            "SELECT id_model, id_make FROM measurement_instruction WHERE "
                                            "id_beam_type > 4 LIMIT 1");
    QCOMPARE(afs.size(), 1);
    // The expected ids come from the same fixture, so the case holds for whichever vehicle the
    // query above picks. The outer select reads beam_type, so a beam with several instructions for
    // the vehicle is listed once.
    const QStringList own = vyx::test::rows(
            ModelDatabase::database(),
            QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM beam_type WHERE id IN (SELECT id_beam_type "
                           "FROM measurement_instruction WHERE id_model = %1 AND id_make = %2))")
                    .arg(afs.first().section('|', 0, 0), afs.first().section('|', 1, 1)));
    // rows() joins columns with "|". A vehicle read as "12|3" turns "M,K,1,1,1" into "12,3,1,1,1",
    // which splits into the five numbers the long form needs.
    calls.replace("M,K", QString(afs.first()).replace('|', ','));
    beamTypes.replace("OWN", own.value(0));

    // The capture has to exist before the model, because the constructor prepares the four queries
    // and logs their success.
    DebugCapture capture;
    BeamModel model(ModelDatabase::database());
    for (const char *label :
         {" preparing query ok", " preparing default query ok", " preparing VOL query ok", " preparing VOR query ok"})
        QVERIFY(capture.contains(label));
    for (const QString &call : calls.split(';')) {
        QList<int> a;
        for (const QString &n : call.split(','))
            a << n.toInt();
        // The number of values picks the overload: five for vehicle and flags, one for AFS alone,
        // two for the SAE form.
        if (a.size() == 5)
            model.update(a[0], a[1], a[2], a[3], a[4]);
        else if (a.size() == 1)
            model.update(bool(a[0]));
        else
            model.update(bool(a[0]), bool(a[1]));
    }
    QCOMPARE(column(model, "beamType"), beamTypes);
    // Role names are compared just for lists with rows; the empty cases make no statement about
    // them.
    if (!beamTypes.isEmpty())
        QCOMPARE(model.roleNames().values().size(), 3);
}

// Icons are looked up by beam type without any update() first. An unknown type such as 99 falls
// back to icon 1 and leaves a log line.
void TestHistoryListModels::beamIcons()
{
    BeamModel model(ModelDatabase::database());
    QCOMPARE(model.iconForBeamType(2), 2);
    QCOMPARE(model.iconForBeamType(11), 1);
    DebugCapture capture;
    QCOMPARE(model.iconForBeamType(99), 1);
    QVERIFY(capture.contains(" Couldn't get icon for beam type 99"));
}

// Every beam the database names is listed in English, not only those the
// default list shows.
void TestHistoryListModels::beamNamesInEnglish()
{
    // Installed before the model is built and read, so the names are translated whether that
    // happens on update or on reading.
    QTranslator english;
    QVERIFY(english.load(qEnvironmentVariable("VYX_BINARY_DIR") + "/i18n/vyx5_en_GB.qm"));
    QCoreApplication::installTranslator(&english);
    BeamModel model(ModelDatabase::database());
    model.update(0, 0, false, false, false);
    const QString shown = column(model, "beamName");
    const QStringList names = vyx::test::rows(ModelDatabase::database(), "SELECT name FROM beam_type");
    QStringList untranslated;
    for (const QString &name : names) {
        // The translator is asked directly because it returns an empty text for a missing entry.
        // Going through tr() would return the source text and hide the gap.
        if (english.translate("BeamModel", name.toUtf8().constData()).isEmpty())
            untranslated << name;
    }
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(shown, QString("Low beam,High beam,Fog lamp"));
    QVERIFY(!names.isEmpty());
    QCOMPARE(untranslated, QStringList());
}

// The column number also selects the call: -1 stands for reset(), 4 with an empty text for
// update() without arguments, and other values go to update(column, text). There 1 searches the
// customer, 2 the VIN, and 0 or an unknown number the plate.
void TestHistoryListModels::carHistorySearch_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("customers");

    QTest::newRow("reset: every vehicle, newest first") << -1 << ""
                                                        << "Null Plate,100% Service_GmbH,Bernd Meier,Anna Schmidt";
    // A NULL plate matches no LIKE pattern, not even one that accepts any text, so vehicle 4 drops
    // out here while reset() keeps it.
    QTest::newRow("update(): no NULL plate") << 4 << ""
                                             << "100% Service_GmbH,Bernd Meier,Anna Schmidt";
    QTest::newRow("customer, either case") << 1 << "SCHMIDT"
                                           << "Anna Schmidt";
    QTest::newRow("customer, any position") << 1 << "nd"
                                            << "Bernd Meier";
    // The text goes into the pattern unescaped: "n%dt" finds the "n" of Anna and the "dt" of
    // Schmidt with anything between them.
    QTest::newRow("customer, % is a wildcard") << 1 << "n%dt"
                                               << "Anna Schmidt";
    QTest::newRow("customer, _ is a wildcard") << 1 << "Ann_"
                                               << "Anna Schmidt";
    QTest::newRow("VIN") << 2 << "wba"
                         << "Bernd Meier";
    QTest::newRow("VIN of the manual vehicle") << 2 << "VIN4"
                                               << "Null Plate";
    QTest::newRow("plate") << 0 << "cd 4"
                           << "Bernd Meier";
    QTest::newRow("any other column is the plate") << 9 << "-EF"
                                                   << "100% Service_GmbH";
    QTest::newRow("nothing found") << 1 << "Zora"
                                   << "";
}

void TestHistoryListModels::carHistorySearch()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, customers);

    CarHistoryModel model(HistoryDatabase::database());
    if (column < 0)
        model.reset();
    else if (column == 4 && text.isEmpty())
        model.update();
    else
        model.update(column, text);
    // The local variable column hides the helper of the same name, so the helper needs the global
    // qualifier.
    QCOMPARE(::column(model, "customer"), customers);
    // Roles are numbered from Qt::UserRole, 256, in column order. 269 is therefore the fourteenth
    // and last column, matching the 14 roles counted in carHistoryCountSignal().
    QCOMPARE(model.roleNames().value(256), QByteArray("customer"));
    QCOMPARE(model.roleNames().value(269), QByteArray("hasAFS"));
}

void TestHistoryListModels::carHistoryDays_data()
{
    QTest::addColumn<QList<int>>("range");
    QTest::addColumn<QString>("ids");

    // The local day 05-05 runs from 05-04 21:00:00 to 05-05 20:59:59 UTC. Measurement 1 at 22:30
    // on 05-04 falls inside, measurement 2 at 22:00 on 05-05 already belongs to the next day.
    QTest::newRow("one local day") << QList<int> {2024, 5, 5, 2024, 5, 5} << "3,1";
    QTest::newRow("next local day") << QList<int> {2024, 5, 6, 2024, 5, 6} << "2";
    QTest::newRow("end before start") << QList<int> {2024, 5, 6, 2024, 5, 4} << "";
    // Vehicle 3 is stored in May but found in April through measurement 4: the range is compared
    // with measurement times, not with the vehicle's own time.
    QTest::newRow("a month") << QList<int> {2024, 4, 1, 2024, 4, 30} << "3";
}

void TestHistoryListModels::carHistoryDays()
{
    QFETCH(QList<int>, range);
    QFETCH(QString, ids);

    CarHistoryModel model(HistoryDatabase::database());
    model.update(range[0], range[1], range[2], range[3], range[4], range[5]);
    QCOMPARE(column(model, "carhistoryId"), ids);
}

void TestHistoryListModels::carHistoryCountSignal()
{
    CarHistoryModel model(HistoryDatabase::database());
    QSignalSpy spy(&model, &CarHistoryModel::rowCountChanged);
    // Both resets list four vehicles, yet both emit: the signal marks a finished run, not a
    // changed number.
    model.reset();
    model.reset();
    model.update(1, "Bernd");
    QCOMPARE(spy.count(), 3);
    QCOMPARE(model.property("rowCount").toInt(), 1);

    // A failing run keeps rows and count and emits nothing.
    HistoryDatabase::database().close();
    DebugCapture capture;
    // All three ways to run the list are tried on the closed connection. Rows, count and roles
    // must still be those of the "Bernd" search.
    model.update(1, "Anna");
    model.update(2024, 5, 5, 2024, 5, 5);
    model.reset();
    QCOMPARE(spy.count(), 3);
    QCOMPARE(model.property("rowCount").toInt(), 1);
    QCOMPARE(model.roleNames().size(), 14);
    QVERIFY(capture.contains("CarHistoryModel::update"));
}

void TestHistoryListModels::reports_data()
{
    QTest::addColumn<QList<int>>("vehicles");
    QTest::addColumn<QList<int>>("range");
    QTest::addColumn<QString>("measurements");

    // An empty range means that reports() doesn't call setDate() again after the reset.
    QTest::newRow("each measurement once") << QList<int> {1, 3} << QList<int> {} << "3,1,4";
    QTest::newRow("one local day") << QList<int> {1, 3} << QList<int> {2024, 5, 5, 2024, 5, 5} << "3,1";
    QTest::newRow("no range: start year -1") << QList<int> {2} << QList<int> {-1, -1, -1, -1, -1, -1} << "2";
    QTest::newRow("vehicle without measurements") << QList<int> {4} << QList<int> {} << "";
}

void TestHistoryListModels::reports()
{
    QFETCH(QList<int>, vehicles);
    QFETCH(QList<int>, range);
    QFETCH(QString, measurements);

    ReportModel model(HistoryDatabase::database());
    QSignalSpy spy(&model, &ReportModel::rowCountChanged);
    model.addHistoryId(99);
    // This day would filter out all measurements, so the rows without a range pass only if
    // resetHistoryIdSelection() drops the dates together with the ids.
    model.setDate(2000, 1, 1, 2000, 1, 1);
    model.resetHistoryIdSelection();
    for (const int id : vehicles)
        model.addHistoryId(id);
    if (!range.isEmpty())
        model.setDate(range[0], range[1], range[2], range[3], range[4], range[5]);
    model.update();
    // One signal is expected even for vehicle 4, whose list is empty.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(column(model, "measurementId"), measurements);
    QList<QByteArray> roles;
    // roleNames() is a hash without order, so the roles are read by number to check the column
    // order too.
    for (int role = 256; role < 256 + model.roleNames().size(); ++role)
        roles << model.roleNames().value(role);
    QCOMPARE(roles, QList<QByteArray>({"measurementId", "time", "carHistoryId", "name", "licenseplate"}));
}

void TestHistoryListModels::reportStatementAndBinding()
{
    ReportModel model(HistoryDatabase::database());
    QSignalSpy spy(&model, &ReportModel::rowCountChanged);
    // No vehicle has these ids. The statement text is what counts here, with the ids written into
    // it in the order they were added.
    model.addHistoryId(5);
    model.addHistoryId(7);
    model.update();
    QCOMPARE(model.query().lastQuery(),
             QString(kReportStatement)
                     + "AND (carHistoryId = 5 OR carHistoryId = 7) ORDER BY "
                       "measurements.time DESC ");
    // Without a range the statement has no placeholders, so nothing may be bound.
    QVERIFY(model.query().boundValues().isEmpty());

    model.setDate(2024, 5, 5, 2024, 5, 6);
    model.update();
    // Local midnight on 05-05 is 21:00 UTC the day before, and the last second of 05-06 is
    // 20:59:59 UTC: the end day is included in full.
    QCOMPARE(model.query().boundValues().value(":startdate").toString(), QString("2024-05-04 21:00:00"));
    QCOMPARE(model.query().boundValues().value(":enddate").toString(), QString("2024-05-06 20:59:59"));
    QCOMPARE(spy.count(), 2);

    // No chosen vehicle: nothing runs, the rows stay.
    model.resetHistoryIdSelection();
    model.addHistoryId(3);
    model.update();
    // Measurements 3 and 4. The second is from April, so the May range set above must be gone
    // after the reset.
    QCOMPARE(model.rowCount(), 2);
    model.resetHistoryIdSelection();
    model.update();
    QCOMPARE(spy.count(), 3);
    QCOMPARE(model.rowCount(), 2);
}

// A factory reset replaces the database under models that hold its queries.
void TestHistoryListModels::afterDeleteDatabase()
{
    CarHistoryModel cars(HistoryDatabase::database());
    ReportModel reports(HistoryDatabase::database());
    BeamModel beams(ModelDatabase::database());
    cars.reset();
    reports.addHistoryId(1);
    reports.update();
    beams.update(0, 0, false, false, false);
    // Four rows beforehand show that the zero below comes from the replaced database and not from
    // a list that never filled.
    QCOMPARE(cars.rowCount(), 4);

    HistoryDatabase::deleteDatabase();
    cars.reset();
    reports.update();
    // The model still remembers ids 0 and 0 from its first update. No instruction belongs to them,
    // so the AFS list is empty.
    beams.update(true);
    QCOMPARE(cars.rowCount(), 0);
    QCOMPARE(reports.rowCount(), 0);
    QCOMPARE(column(beams, "beamType"), QString());
}

// The models need no GUI, so a plain core application is enough. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHistoryListModels)
#include "test_historylistmodels.moc"
