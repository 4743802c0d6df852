/*
 * Checks the vehicle database through the two classes that use it: ModelDatabase opens and closes
 * the SQLite file, and CarDatabaseWrapper looks up cars by type number. The wrapper is given no
 * database handle, so the lookup tests open a ModelDatabase first and keep it in scope during the
 * call. initTestCase writes one small hand-made file, and the first slots work on its path. The
 * last two slots open the generated fixture instead and check that its content satisfies the
 * program's queries and the fallback of workshop orders.
 */
#include "asanetworkcontroller.h"
#include "cardatabasewrapper.h"
#include "modeldatabase.h"
#include "sqltestsupport.h"
#include "temproot.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using vyx::test::DebugCapture;
using vyx::test::execOnFile;
using vyx::test::rows;
using vyx::test::TempRoot;

namespace {

// Turns entries into "model/make/afs" strings in list order, so that QCOMPARE compares whole
// results, order included, and prints them readably. A set afs shows as 1, as in "13/3/1".
QStringList text(const QList<CarDBEntry> &entries)
{
    QStringList out;
    for (const CarDBEntry &e : entries)
        out.append(QStringLiteral("%1/%2/%3").arg(e.modelId).arg(e.makeId).arg(e.afs));
    return out;
}

} // namespace

class TestModelDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensReadOnlyAndLogsTheDriver();
    void missingFileFailsAndIsNotCreated();
    void lookup_data();
    void lookup();
    void lookupOnAClosedDatabaseLeavesTheList();
    void generatedFixtureHasWhatTheProgramReads();
    void orderFallbacksAreModelsOfTheirMakeWithHeadlamps();

private:
    // Lives as long as the test object, so the file made in initTestCase is still there for the
    // later slots.
    TempRoot m_root;
    QString m_small;
};

void TestModelDatabase::initTestCase()
{
    // ktype's id_make holds the model id, id_model the make id.
    m_small = QString::fromStdString(m_root.path()) + "/small.sqlite";
    // Number 815 points to model 12 of make 3 and resolves. Number 901 points to model 99, which
    // has no row, and 902 pairs model 12 with make 4 although that model belongs to make 3. A row
    // for number 0 exists, so an empty answer for 0 cannot come from missing data.
    QVERIFY(execOnFile(m_small, {"CREATE TABLE make (id INTEGER PRIMARY KEY, name TEXT, type TEXT)",
                                 "CREATE TABLE model (id INTEGER PRIMARY KEY, id_make INT, hasAFS INT)",
                                 "CREATE TABLE ktype (ktypeno INT, id_make INT, id_model INT)",
                                 "INSERT INTO make VALUES (3, 'Brevik', 'A'), (4, 'Alnex', 'A')",
                                 "INSERT INTO model VALUES (12, 3, 0), (13, 3, 1), (20, 4, 0), (21, 4, 1)",
                                 "INSERT INTO ktype VALUES (0, 12, 3), (815, 12, 3), (816, 13, 3), (900, 21, 4),"
                                 " (900, 20, 4), (901, 99, 3), (902, 12, 4)"}));
}

void TestModelDatabase::opensReadOnlyAndLogsTheDriver()
{
    // Must exist before open(), because the driver report is logged during that call and its first
    // line is compared by position.
    DebugCapture capture;
    ModelDatabase models;
    QVERIFY(models.open(m_small));
    const QStringList log = capture.messages();
    QCOMPARE(log.first(), QString("Opening qxdDB"));
    QVERIFY(log.at(1).startsWith("SQLite Version: 3."));
    QCOMPARE(log.mid(2), QStringList({"SQLite features:", "PreparedQueries: true", "BLOB: true", "LastInsertId: true",
                                      "NamedPlaceholders: true", "PositionalPlaceholders: true", "Transactions: true",
                                      "QuerySize: false"}));
    // The insert would be valid on a writable file: id 5 is free and three values fit three
    // columns. Its failure therefore shows that the connection is read-only.
    QSqlQuery write(ModelDatabase::database());
    QVERIFY(!write.exec("INSERT INTO make VALUES (5, 'Written', 'A')"));

    models.close();
    // Closing leaves the connection registered with its driver, so it is still valid but no longer
    // open.
    QVERIFY(!ModelDatabase::database().isOpen());
    QVERIFY(ModelDatabase::database().isValid());
}

void TestModelDatabase::missingFileFailsAndIsNotCreated()
{
    const QString missing = QString::fromStdString(m_root.path()) + "/missing.sqlite";
    DebugCapture capture;
    ModelDatabase models;
    QVERIFY(!models.open(missing));
    QVERIFY(capture.contains("Error: Model database could not be opened:"));
    // SQLite by default creates a file that it is asked to open and cannot find, so a failed open
    // alone would not prove that nothing was left on disk.
    QVERIFY(!QFile::exists(missing));
}

void TestModelDatabase::lookup_data()
{
    QTest::addColumn<uint>("kTypeNo");
    QTest::addColumn<QStringList>("found");

    // model/make/afs
    QTest::newRow("0 runs no query") << 0u << QStringList{};
    QTest::newRow("swapped columns") << 815u << QStringList{"12/3/0"};
    QTest::newRow("AFS model") << 816u << QStringList{"13/3/1"};
    // Model 21 was inserted before model 20. Sorting by id would turn the two around and fail this
    // row.
    QTest::newRow("two rows in database order") << 900u << QStringList{"21/4/1", "20/4/0"};
    QTest::newRow("model not in the file") << 901u << QStringList{};
    QTest::newRow("model of another make") << 902u << QStringList{};
    QTest::newRow("no such type number") << 999u << QStringList{};
}

void TestModelDatabase::lookup()
{
    QFETCH(uint, kTypeNo);
    QFETCH(QStringList, found);

    ModelDatabase models;
    QVERIFY(models.open(m_small));
    // The list starts with an entry of its own. It must come out first and unchanged, which shows
    // that a lookup appends and does not clear: 815 gives "7/1/1", then "12/3/0".
    QList<CarDBEntry> entries{{7, 1, true}};
    CarDatabaseWrapper wrapper;
    wrapper.getCarDBEntries(kTypeNo, &entries);
    QCOMPARE(text(entries), QStringList{"7/1/1"} + found);
    wrapper.getCarDBEntries(kTypeNo, nullptr); // no list: nothing to do
}

void TestModelDatabase::lookupOnAClosedDatabaseLeavesTheList()
{
    ModelDatabase models;
    QVERIFY(models.open(m_small));
    models.close();
    DebugCapture capture;
    QList<CarDBEntry> entries{{7, 1, true}};
    // Number 815 has a match in this file, so the unchanged list is due to the closed connection.
    // The failure must also leave some message, whose wording is not fixed here.
    CarDatabaseWrapper().getCarDBEntries(815, &entries);
    QCOMPARE(text(entries), QStringList{"7/1/1"});
    QVERIFY(!capture.messages().isEmpty());
}

void TestModelDatabase::generatedFixtureHasWhatTheProgramReads()
{
    ModelDatabase models;
    QVERIFY(models.open(vyx::test::modelDbFixture()));
    const QSqlDatabase db = ModelDatabase::database();

    QCOMPARE(rows(db, "SELECT id, name FROM make WHERE id = 0"), QStringList({"0|Unknown"}));
    QCOMPARE(rows(db, "SELECT id, id_make, id_series, type FROM model WHERE id = 0"), QStringList({"0|0|0|Unknown"}));
    // Unqualified columns of the filter statements must resolve to model.
    QCOMPARE(rows(db, "SELECT group_concat(name) FROM pragma_table_info('make')"), QStringList({"id,name,type"}));
    QCOMPARE(rows(db, "SELECT group_concat(name) FROM pragma_table_info('series')"), QStringList({"id,id_make,name"}));
    // Lower bounds, not exact counts, so the fixture may grow without a change here.
    QVERIFY(rows(db, "SELECT count(*) FROM make WHERE id > 0").first().toInt() >= 60);
    QVERIFY(rows(db, "SELECT count(*) FROM model").first().toInt() >= 20000);
    QCOMPARE(rows(db, "SELECT group_concat(id) FROM beam_type"),
             QStringList({"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"}));

    // kW and ccm are numbers or the empty text, so they sort numerically.
    QCOMPARE(rows(db, "SELECT count(*) FROM model WHERE typeof(kw) NOT IN ('integer') AND kw <> ''"), QStringList{"0"});
    QCOMPARE(rows(db, "SELECT count(*) FROM model WHERE typeof(ccm) NOT IN ('integer') AND ccm <> ''"), QStringList{"0"});
    QVERIFY(rows(db, "SELECT count(*) FROM model WHERE kw = ''").first().toInt() > 0);
    const QRegularExpression date("^\\d{4}-\\d{2}-\\d{2}$");
    // UNION drops duplicates across both columns, so each distinct date is matched once. The zero
    // date "0000-00-00" fits the pattern too and is required to occur below.
    for (const QString &d : rows(db, "SELECT DISTINCT year_from FROM model UNION SELECT DISTINCT year_to FROM model"))
        QVERIFY2(date.match(d).hasMatch(), qPrintable(d));
    QVERIFY(rows(db, "SELECT count(*) FROM model WHERE year_to = '0000-00-00' AND id > 0").first().toInt() > 0);
    QVERIFY(rows(db, "SELECT count(*) FROM model WHERE hasAFS = 1").first().toInt() > 0);

    // Every type number row names a model of that make, except a few on purpose.
    QCOMPARE(rows(db, "SELECT count(*) FROM ktype k LEFT JOIN model m ON k.id_make = m.id AND k.id_model = m.id_make "
                      "WHERE m.id IS NULL"),
             QStringList{"20"});
    // Takes some type number with several rows. At least two of them must resolve to a model for
    // the lookup below to pass.
    const uint shared = rows(db, "SELECT ktypeno FROM ktype GROUP BY ktypeno HAVING count(*) > 1 LIMIT 1").first().toUInt();
    QList<CarDBEntry> entries;
    CarDatabaseWrapper().getCarDBEntries(shared, &entries);
    QVERIFY(entries.size() > 1);

    // The statements of the vehicle filter lists run on it.
    QSqlQuery makes(db);
    // The Case expression is a switchable filter. With -1 the test "-1 < 0" holds and hasAFS is
    // compared with itself, so no row with a value is dropped; with 1 in its place the condition
    // would become hasAFS = 1.
    QVERIFY(makes.exec("SELECT DISTINCT make.name, make.id FROM make INNER JOIN model ON model.id_make=make.id "
                       "WHERE make.type = 'A' AND model.hasAFS= Case When -1 < 0 Then hasAFS Else -1 End "
                       "AND make.id > 0 ORDER BY make.name ASC;"));
    int count = 0;
    while (makes.next())
        ++count;
    QVERIFY(count >= 50);
    QSqlQuery cars(db);
    // The inner SELECT takes the series from a model that itself meets the fuel and kW conditions.
    // The outer query must then return at least that model, provided its series row exists under
    // the same make.
    QVERIFY(cars.exec("SELECT model.type as model_type, model.hasAFS FROM model INNER JOIN series "
                      "ON model.id_series=series.id AND model.id_make=series.id_make WHERE series.id = "
                      "(SELECT id_series FROM model WHERE fuel_type = 'B' AND kw <> '' AND id > 0 LIMIT 1) "
                      "AND model.hasAFS= Case When -1 < 0 Then hasAFS Else -1 End AND fuel_type = 'B' "
                      "AND kw = Case When -1 < 0 Then kw Else -1 End AND kw <> ''"));
    QVERIFY(cars.next());
    models.close();
}

// A workshop order without a type number falls back by its make to a model
// of that make with headlamps to measure.
void TestModelDatabase::orderFallbacksAreModelsOfTheirMakeWithHeadlamps()
{
    ModelDatabase models;
    QVERIFY(models.open(vyx::test::modelDbFixture()));
    const QSqlDatabase db = ModelDatabase::database();
    // The second Audi order is spelled in capitals and carries a number from the special list
    // instead of 0. Both forms must reach the fallback.
    const std::pair<const char *, int> orders[] = {{"Audi", 0}, {"AUDI", AsanetworkController::SpecialTecDocIds().first()},
                                                   {"Skoda", 0}, {"BMW", 0}, {"Ford", 0}, {"Mercedes-Benz", 0},
                                                   {"VW", 0}};
    for (const auto &[maker, tecDoc] : orders) {
        OrderData entry;
        qstrncpy(entry.manufacturer, maker, sizeof entry.manufacturer);
        qstrncpy(entry.carMaker, maker, sizeof entry.carMaker);
        entry.tecDocId = tecDoc;
        AsanetworkController::MatchManufacturer(AsanetworkController::SpecialTecDocIds(), &entry);
        QVERIFY2(entry.modelId > 0, maker);
        // In measurement_instruction id_model does hold the model and id_make the make, unlike in
        // ktype.
        const QString ids = QString("id_model = %1 AND id_make = %2").arg(entry.modelId).arg(entry.makeId);
        QCOMPARE(rows(db, QString("SELECT id_make FROM model WHERE id = %1").arg(entry.modelId)),
                 QStringList{QString::number(entry.makeId)});
        QVERIFY2(rows(db, "SELECT count(*) FROM measurement_instruction WHERE " + ids).first().toInt() > 0, maker);
    }
    models.close();
}

// No GUI application is needed for database tests. The moc include below is required because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestModelDatabase)
#include "test_modeldatabase.moc"
