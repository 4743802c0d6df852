// The eight filter lists on a hand-made model database (filterfixture.cpp),
// each case named after the fixture row that carries it.

#include "filterfixture.h"
#include "modeldatabase.h"
#include "sqltestsupport.h"
#include "vyx5carmodel.h"
#include "vyx5fueltypemodel.h"
#include "vyx5makemodel.h"
#include "vyx5optionalfiltermodels.h"
#include "vyx5seriesmodel.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using vyx::test::DebugCapture;

namespace {

// Every row's value of one column, joined by ",".
QString column(Vyx5SqlQueryModel &model, const char *name)
{
    // QSqlQueryModel fetches an SQLite result in portions, and rowCount() covers the fetched ones
    // alone. Without this loop the 300-row lists would be joined with their tail missing.
    while (model.canFetchMore())
        model.fetchMore();
    // The values come out in list order, so a comparison checks sorting as well as content. A list
    // without rows gives an empty string, and so does a single row whose value is empty.
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(row, QString::fromLatin1(name)).toString();
    return values.join(',');
}

// An invalid QVariant. As the engine code or short name it means "do not filter"; as the fuel of
// the series list it matches nothing, see the "null fuel" row.
const QVariant kNull;

} // namespace

// Qt Test calls the private slots in the order of their declaration and runs a slot once for each
// row that its _data partner adds. The models are local to the cases, so no list carries rows from
// one case into the next.
class TestFilterModels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void makes_data();
    void makes();
    void fuelTypes_data();
    void fuelTypes();
    void series_data();
    void series();
    void optionalLists_data();
    void optionalLists();
    void dashRowWhenEmptyAndCleared();
    void dashRowFollowsFetchedRows();
    void cars_data();
    void cars();
    void allDataAvailableOncePerRun();
    void constructorsLogTheirPreparation();
    void failedStatementKeepsTheRows();

private:
    // Holds the fixture database and the empty one of failedStatementKeepsTheRows(). QTemporaryDir
    // deletes the folder when the test object goes.
    QTemporaryDir m_dir;
};

void TestFilterModels::initTestCase()
{
    // Qt Test runs initTestCase() ahead of the others and skips them if it fails, so they can use
    // ModelDatabase::database() without checking it.
    QVERIFY(vyx::test::openFilterFixture(m_dir.filePath("qxd.sqlite")));
}

void TestFilterModels::makes_data()
{
    QTest::addColumn<QString>("type");
    // -1 takes every model, 1 those with AFS, 0 those without. Alpha is expected under both 1 and
    // 0 because a make needs just one model of the wanted kind; Beta and Delta each drop out of
    // one list.
    QTest::addColumn<int>("afs");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("ids");
    // Zero and Neg never, Empty has no model, each make once though it has many.
    QTest::newRow("any AFS") << "A" << -1 << "Alpha,Beta,Delta"
                             << "1,2,4";
    QTest::newRow("with AFS") << "A" << 1 << "Alpha,Delta"
                              << "1,4";
    QTest::newRow("without AFS") << "A" << 0 << "Alpha,Beta"
                                 << "1,2";
    QTest::newRow("other vehicle type") << "N" << -1 << "Cargo"
                                        << "3";
}

void TestFilterModels::makes()
{
    QFETCH(QString, type);
    QFETCH(int, afs);
    QFETCH(QString, names);
    QFETCH(QString, ids);
    Vyx5MakeModel model(ModelDatabase::database());
    // update() takes the vehicle type as one character, so a data row must not leave the type
    // empty: at(0) needs a first character.
    model.update(type.at(0), afs);
    QCOMPARE(column(model, "name"), names);
    QCOMPARE(column(model, "id"), ids);
}

void TestFilterModels::fuelTypes_data()
{
    QTest::addColumn<int>("make");
    QTest::addColumn<int>("afs");
    QTest::addColumn<QString>("words");
    // Only the five capital letters are words; "b" and "X" stay as stored.
    QTest::newRow("Alpha") << 1 << -1 << "Benzin,Diesel,Elektro,X,b";
    QTest::newRow("Alpha with AFS") << 1 << 1 << "Benzin,Elektro";
    // The expected strings fix the order too. In Alpha's list "X" comes before "b", as capitals
    // have the lower character codes.
    QTest::newRow("Beta") << 2 << -1 << "Gas,Hybrid";
    QTest::newRow("no such make") << 99 << -1 << "";
}

void TestFilterModels::fuelTypes()
{
    QFETCH(int, make);
    QFETCH(int, afs);
    QFETCH(QString, words);
    Vyx5FuelTypeModel model(ModelDatabase::database());
    model.update(make, afs);
    QCOMPARE(column(model, "fuel_type"), words);
    // A view reads by index and role, the delegate by column name; both have to give the word and
    // not the stored letter. An empty list has no index (0, 0) to compare.
    if (model.rowCount() > 0)
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole), model.data(0, "fuel_type"));
}

void TestFilterModels::series_data()
{
    // The first row shows each sorting rule. As text "12" would come before "3"; by value 3 is
    // first. "0" does not count as a number here and follows them, and "astra" precedes "Golf"
    // because ASTRA sorts before GOLF, while plain character order would put the capital G first.
    QTest::addColumn<QString>("fuel");
    QTest::addColumn<int>("afs");
    QTest::addColumn<QString>("names");
    // Numbers other than 0 first by value, then the rest by upper-case name.
    QTest::newRow("Benzin") << "B" << -1 << "3,12,0,astra,Golf";
    QTest::newRow("Benzin with AFS") << "B" << 1 << "12";
    QTest::newRow("lower-case letter") << "b" << -1 << "Golf";
    QTest::newRow("null fuel") << QString() << -1 << "";
}

void TestFilterModels::series()
{
    QFETCH(QString, fuel);
    QFETCH(int, afs);
    QFETCH(QString, names);
    Vyx5SeriesModel model(ModelDatabase::database());
    // A null QString wrapped in a QVariant would still be a valid variant of type string. Passing
    // kNull instead tests the case where no fuel has been chosen at all.
    model.update(1, afs, fuel.isNull() ? kNull : QVariant(fuel));
    QCOMPARE(column(model, "name"), names);
}

void TestFilterModels::optionalLists_data()
{
    // Engine code and short name are variants so that "no filter" differs from any text. For kW
    // and ccm -1 says the same, since 0 is a ccm that occurs in the data.
    QTest::addColumn<QVariant>("engineCode");
    QTest::addColumn<int>("kw");
    QTest::addColumn<int>("ccm");
    QTest::addColumn<QVariant>("shortName");
    QTest::addColumn<QString>("engineCodes");
    QTest::addColumn<QString>("kws");
    QTest::addColumn<QString>("ccms");
    QTest::addColumn<QString>("names");
    // Rows 4 to 7 (an empty engine code, kW or ccm, a NULL engine code) are in
    // none of the lists; row 3's empty name is missing from the names only.
    // Each list ignores its own filter.
    QTest::newRow("no filter") << kNull << -1 << -1 << kNull << "-,AAA,BBB,CCC"
                               << "-,90,100,120"
                               << "-,0,1600,2000"
                               << "-,Comfort,Sport";
    // Filtering by ccm 0 leaves the CCC row with its 90 kW. The ccm list still offers all three
    // values because it leaves out its own filter, and the name list shrinks to "-" because that
    // row's name is empty.
    QTest::newRow("ccm 0 is a value") << kNull << -1 << 0 << kNull << "-,CCC"
                                      << "-,90"
                                      << "-,0,1600,2000"
                                      << "-";
    QTest::newRow("short name") << kNull << -1 << -1 << QVariant("Sport") << "-,AAA"
                                << "-,100"
                                << "-,1600"
                                << "-,Comfort,Sport";
    QTest::newRow("engine code") << QVariant("BBB") << -1 << -1 << kNull << "-,AAA,BBB,CCC"
                                 << "-,120"
                                 << "-,2000"
                                 << "-,Comfort";
    QTest::newRow("kW") << kNull << 90 << -1 << kNull << "-,CCC"
                        << "-,90,100,120"
                        << "-,0"
                        << "-";
    // AAA has 100 kW and BBB has 120, so no row meets both filters. The engine code list drops the
    // AAA filter and finds BBB, the kW list drops 120 and finds 100, while the other two apply
    // both and keep just "-".
    QTest::newRow("nothing matches") << QVariant("AAA") << 120 << -1 << kNull << "-,BBB"
                                     << "-,100"
                                     << "-"
                                     << "-";
}

void TestFilterModels::optionalLists()
{
    QFETCH(QVariant, engineCode);
    QFETCH(int, kw);
    QFETCH(int, ccm);
    QFETCH(QVariant, shortName);
    const QSqlDatabase db = ModelDatabase::database();
    const QVariant fuel("B");
    Vyx5EngineCodeModel engineCodes(db);
    Vyx5KwModel kws(db);
    Vyx5CcmModel ccms(db);
    Vyx5ShortNameModel names(db);
    // Each update() takes the filters of the other three lists in the same order and has no
    // parameter for its own. Mixing up kw and ccm would still compile, as both are int.
    engineCodes.update(1, -1, fuel, 10, kw, ccm, shortName);
    kws.update(1, -1, fuel, 10, engineCode, ccm, shortName);
    ccms.update(1, -1, fuel, 10, engineCode, kw, shortName);
    names.update(1, -1, fuel, 10, engineCode, kw, ccm);
    // QTEST fetches the expected value from the data column named by its second argument, which is
    // why these four columns have no QFETCH above.
    QTEST(column(engineCodes, "engine_code"), "engineCodes");
    QTEST(column(kws, "kw"), "kws");
    QTEST(column(ccms, "ccm"), "ccms");
    QTEST(column(names, "name"), "names");
}

// "-" stays the first row, readable by name, before the first query, while
// the query has no rows and after clear(), which leaves QSqlQueryModel
// without columns.
void TestFilterModels::dashRowWhenEmptyAndCleared()
{
    const QSqlDatabase db = ModelDatabase::database();
    Vyx5KwModel kws(db);
    Vyx5ShortNameModel names(db);
    QCOMPARE(kws.data(0, "kw").toString(), QString("-"));
    QCOMPARE(names.roleNames().value(Qt::UserRole), QByteArray("name"));
    // Series 999 has no cars, so this list ends with an empty result, while the names list gets
    // three rows and is then cleared. The loop below expects the two to look the same from
    // outside.
    kws.update(1, -1, QVariant("B"), 999, kNull, -1, kNull);
    names.update(1, -1, QVariant("B"), 10, kNull, -1, -1);
    QCOMPARE(names.rowCount(), 3);
    names.clear();
    for (Vyx5SqlQueryModel *model : std::initializer_list<Vyx5SqlQueryModel *>{&kws, &names}) {
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->columnCount(), 1);
        QVERIFY(model->index(0, 0).isValid());
        QCOMPARE(model->data(model->index(0, 0), Qt::UserRole).toString(), QString("-"));
        // Row 1 is just past the dash row. It has to give an invalid value, not a second "-" or
        // something left from the query.
        QVERIFY(!model->data(model->index(1, 0), Qt::UserRole).isValid());
    }
    QCOMPARE(kws.data(0, "kw").toString(), QString("-"));
    QCOMPARE(names.data(0, "name").toString(), QString("-"));
    QVERIFY(!names.data(1, "name").isValid());
}

// Rows fetched as a view scrolls are announced one above where the list
// shows them; the row that the view had shown last must be announced as
// changed, or it keeps its old text.
void TestFilterModels::dashRowFollowsFetchedRows()
{
    Vyx5EngineCodeModel engineCodes(ModelDatabase::database());
    engineCodes.update(1, -1, QVariant("D"), 60, -1, -1, kNull);
    // Rows on show before the second portion, the dash row included, so the query itself has
    // delivered shown - 1 of them.
    const int shown = engineCodes.rowCount();
    QVERIFY(engineCodes.canFetchMore());
    QSignalSpy changed(&engineCodes, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&engineCodes, &QAbstractItemModel::rowsInserted);
    engineCodes.fetchMore();
    QCOMPARE(inserted.count(), 1);
    const int last = inserted.first().at(2).toInt();
    // The base model counts without the dash row. With all 300 codes fetched it announces 299 as
    // the last new row, while the list has 301 rows and ends at row 300.
    QCOMPARE(last, engineCodes.rowCount() - 2);
    QCOMPARE(changed.count(), 1);
    const QModelIndex refreshed = changed.first().at(0).value<QModelIndex>();
    // The insertion is announced from row shown - 1, so a view pushes the row it had there down to
    // last + 1, still with the old text. That row is the one to be refreshed.
    QCOMPARE(refreshed.row(), last + 1);
    // The codes count up from E000, and the dash row shifts them by one: list row 10 holds E009.
    // Row shown - 1 therefore has to hold number shown - 2, padded to three digits.
    QCOMPARE(engineCodes.data(shown - 1, "engine_code").toString(), QString("E%1").arg(shown - 2, 3, 10, QChar('0')));
    // 300 commas separate 301 values: the dash and 300 codes.
    QCOMPARE(column(engineCodes, "engine_code").count(','), 300);
}

void TestFilterModels::cars_data()
{
    QTest::addColumn<int>("afs");
    QTest::addColumn<QVariant>("engineCode");
    QTest::addColumn<int>("kw");
    QTest::addColumn<QVariant>("shortName");
    QTest::addColumn<QString>("types");
    // The years run parallel to the types: type 5 has "05-", without an end, and Van has "-12",
    // without a start. Kombi has neither and shows "-". Unlike the optional lists, this one has no
    // dash row in front.
    QTest::addColumn<QString>("years");
    // Numeric types first; rows with an empty engine code or ccm are shown,
    // one with an empty kW or a NULL engine code is not.
    QTest::newRow("no filter") << -1 << kNull << -1 << kNull << "5,12,Bus,Kombi,Van"
                               << "05-,98-12,01-03,-,-12";
    QTest::newRow("with AFS") << 1 << kNull << -1 << kNull << "12"
                              << "98-12";
    QTest::newRow("empty engine code is a value") << -1 << QVariant("") << -1 << kNull << "Van"
                                                  << "-12";
    QTest::newRow("kW and short name") << -1 << kNull << 100 << QVariant("Sport") << "5"
                                       << "05-";
}

void TestFilterModels::cars()
{
    QFETCH(int, afs);
    QFETCH(QVariant, engineCode);
    QFETCH(int, kw);
    QFETCH(QVariant, shortName);
    Vyx5CarModel model(ModelDatabase::database());
    model.update(1, afs, QVariant("B"), 10, engineCode, kw, -1, shortName);
    QTEST(column(model, "model_type"), "types");
    QTEST(column(model, "year"), "years");
    // The property is read through the meta-object by its name, as QML does, and has to agree with
    // the C++ method.
    QCOMPARE(model.property("rowCount").toInt(), model.rowCount());
}

void TestFilterModels::allDataAvailableOncePerRun()
{
    Vyx5CarModel model(ModelDatabase::database());
    QSignalSpy available(&model, &Vyx5CarModel::allDataAvailable);
    // Without make and series (as the controller starts): nothing matches.
    model.update(-1, -1, kNull, -1, kNull, -1, -1, kNull);
    // One signal per update(), also when nothing matches; a listener waiting for the end of a run
    // would otherwise wait in vain.
    QCOMPARE(available.count(), 1);
    model.update(1, -1, QVariant("B"), 10, kNull, -1, -1, kNull);
    QCOMPARE(available.count(), 2);
    QCOMPARE(model.property("rowCount").toInt(), 5);
    // update() has fetched everything by the time it returns, so the rowCount property is the full
    // number of cars and not that of the first portion.
    QVERIFY(!model.canFetchMore());
    model.update(1, -1, QVariant("B"), 999, kNull, -1, -1, kNull);
    QCOMPARE(available.count(), 3);
    QCOMPARE(model.rowCount(), 0);
    // More rows than one fetch brings are all there when the signal comes.
    model.update(1, -1, QVariant("D"), 60, kNull, -1, -1, kNull);
    QCOMPARE(available.count(), 4);
    QCOMPARE(model.property("rowCount").toInt(), 300);
    QVERIFY(model.roleNames().values().contains("modelId"));
}

void TestFilterModels::constructorsLogTheirPreparation()
{
    // The capture has to exist before the first model, since the lines are written while the
    // constructors run.
    DebugCapture log;
    const QSqlDatabase db = ModelDatabase::database();
    Vyx5CarModel cars(db);
    Vyx5MakeModel makes(db);
    Vyx5FuelTypeModel fuels(db);
    Vyx5SeriesModel series(db);
    Vyx5EngineCodeModel engineCodes(db);
    Vyx5KwModel kws(db);
    Vyx5CcmModel ccms(db);
    Vyx5ShortNameModel names(db);
    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 8);
    // Same order as the declarations above, because line i is compared with class i. A model added
    // there needs its entry here and a higher count.
    const char *classes[] = {"Vyx5CarModel::",        "Vyx5MakeModel::", "Vyx5FuelTypeModel::", "Vyx5SeriesModel::",
                             "Vyx5EngineCodeModel::", "Vyx5KwModel::",   "Vyx5CcmModel::",      "Vyx5ShortNameModel::"};
    for (int i = 0; i < 8; ++i) {
        QVERIFY2(lines.at(i).contains(classes[i]), qPrintable(lines.at(i)));
        QVERIFY2(lines.at(i).endsWith("preparing query ok"), qPrintable(lines.at(i)));
    }
}

// On a database without the tables: every statement fails to prepare, and
// an update that fails leaves what the list showed.
void TestFilterModels::failedStatementKeepsTheRows()
{
    const QString name = QStringLiteral("emptydb");
    {
        // The block ends the life of the models, their queries and this handle before
        // removeDatabase() below, which requires that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_dir.filePath("empty.sqlite"));
        QVERIFY(db.open());
        DebugCapture log;
        Vyx5CarModel cars(db);
        Vyx5MakeModel makes(db);
        QVERIFY(log.lines().at(0).endsWith("preparing query FAIL"));
        QVERIFY(log.lines().at(1).endsWith("preparing query FAIL"));
        // The qualified call goes straight to the base class and gives each list a row to lose.
        // These SELECTs name no table, so they work on the empty database.
        makes.Vyx5SqlQueryModel::setQuery(QStringLiteral("SELECT 'Kept' AS name, 7 AS id"), db);
        cars.Vyx5SqlQueryModel::setQuery(QStringLiteral("SELECT 'T' AS model_type"), db);
        QSignalSpy available(&cars, &Vyx5CarModel::allDataAvailable);
        log.clear();
        makes.update();
        cars.update(1, -1, QVariant("B"), 10, kNull, -1, -1, kNull);
        QCOMPARE(column(makes, "name"), QString("Kept"));
        QCOMPARE(column(cars, "model_type"), QString("T"));
        QCOMPARE(available.count(), 0);
        // One line per failed update, in the order of the calls. The capture was cleared before
        // them, so the constructors' messages do not count.
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines().at(0).contains("Vyx5MakeModel::update"));
        QVERIFY(log.lines().at(1).startsWith("SqlError: "));
        QVERIFY(log.lines().at(1).contains("Vyx5CarModel::update"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Provides a main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFilterModels)
#include "test_filtermodels.moc"
