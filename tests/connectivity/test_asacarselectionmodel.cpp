// The vehicle variants of a workshop order's TecDoc number on a hand-made
// model database, and the property the vehicle view reads.

#include "asacarselectionmodel.h"
#include "sqltestsupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using vyx::test::DebugCapture;

namespace {

// Every row's value of one column, joined by ",".
QString column(const AsaCarSelectionModel &model, const char *name)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(row, QString::fromLatin1(name)).toString();
    return values.join(',');
}

} // namespace

class TestAsaCarSelectionModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void variantsOfOneNumber_data();
    void variantsOfOneNumber();
    void secondUpdateReplacesTheRows();
    void rolesNameTheColumns();
    void qmlReadsTheRowCountProperty();
    void databaseWithoutTablesKeepsTheRows();

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

// TecDoc 100: three variants of make 7 whose types sort in three ways, one
// of them without production start. TecDoc 200: one variant. ktype keeps the
// model id in id_make and the make id in id_model; model 5 of make 1 (type
// "Wrong") is found only by a join that reads them the other way round.
void TestAsaCarSelectionModel::initTestCase()
{
    const QString file = m_dir.filePath("qxd.sqlite");
    QVERIFY(vyx::test::execOnFile(
            file, {"CREATE TABLE model (id INTEGER PRIMARY KEY, id_make INTEGER, id_series INTEGER, type TEXT, "
                   "name TEXT, engine_code TEXT, fuel_type TEXT, kw INTEGER, ccm INTEGER, year_from TEXT, "
                   "year_to TEXT, hasAFS INTEGER)",
                   "CREATE TABLE ktype (ktypeno INTEGER, id_make INTEGER, id_model INTEGER)",
                   "INSERT INTO model VALUES "
                   "(1, 7, 70, 'A4', 'Avant', 'CAGA', 'D', 105, 1968, '2008-01-01', '2015-06-01', 1), "
                   "(2, 7, 70, '320', 'Limo', 'N47', 'D', 135, 1995, '0000-00-00', '2012-05-01', 0), "
                   "(3, 7, 70, '0', 'Basis', 'XYZ', 'B', 50, 999, '1999-01-01', '0000-00-00', 0), "
                   "(4, 7, 71, 'Tessa 2', 'Tessa', 'K9K', 'D', 66, 1461, '2012-01-01', '0000-00-00', 0), "
                   "(5, 1, 10, 'Wrong', 'Decoy', 'DEC', 'B', 1, 1, '2000-01-01', '2001-01-01', 0)",
                   "INSERT INTO ktype VALUES (100, 1, 7), (100, 2, 7), (100, 3, 7), (200, 4, 7)"}));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qxd"));
    m_db.setDatabaseName(file);
    QVERIFY(m_db.open());
}

void TestAsaCarSelectionModel::cleanupTestCase()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("qxd"));
}

void TestAsaCarSelectionModel::variantsOfOneNumber_data()
{
    QTest::addColumn<uint>("tecDocId");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("modelIds");
    QTest::addColumn<QString>("makeIds");

    // Numeric types first in numeric order, then zero and text by their
    // upper-cased text; "0000-00-00" leaves its side of the year empty.
    QTest::newRow("three variants") << 100u << "320,0,A4" << "-12,99-,08-15" << "2,3,1" << "7,7,7";
    QTest::newRow("one variant") << 200u << "Tessa 2" << "12-" << "4" << "7";
    QTest::newRow("no match") << 999u << "" << "" << "" << "";
}

void TestAsaCarSelectionModel::variantsOfOneNumber()
{
    QFETCH(uint, tecDocId);
    QFETCH(QString, types);
    QFETCH(QString, years);
    QFETCH(QString, modelIds);
    QFETCH(QString, makeIds);

    AsaCarSelectionModel model(m_db);
    model.update(tecDocId);
    QCOMPARE(column(model, "model_type"), types);
    QCOMPARE(column(model, "year"), years);
    QCOMPARE(column(model, "modelId"), modelIds);
    QCOMPARE(column(model, "makeId"), makeIds);
    QCOMPARE(model.property("rowCount").toInt(), model.rowCount());
}

void TestAsaCarSelectionModel::secondUpdateReplacesTheRows()
{
    AsaCarSelectionModel model(m_db);
    model.update(100);
    model.update(200);
    QCOMPARE(column(model, "model_type"), QString("Tessa 2"));
    model.update(999);
    QCOMPARE(model.rowCount(), 0);
}

void TestAsaCarSelectionModel::rolesNameTheColumns()
{
    AsaCarSelectionModel model(m_db);
    model.update(200);
    const QHash<int, QByteArray> roles = model.roleNames();
    const QList<QByteArray> expected = {"model_type", "engine_code", "fuel_type", "kw",       "ccm",
                                        "year",       "modelId",     "makeId",    "seriesId", "hasAFS"};
    QCOMPARE(roles.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(roles.value(Qt::UserRole + i), expected.at(i));
    QCOMPARE(model.data(0, "engine_code").toString(), QString("K9K"));
    QCOMPARE(model.data(0, "seriesId").toInt(), 71);
}

// QML finds both the property and the model's invokable rowCount(); the view
// must get a number, not a function.
void TestAsaCarSelectionModel::qmlReadsTheRowCountProperty()
{
    AsaCarSelectionModel model(m_db);
    model.update(100);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("asaCarSelectionModel", &model);
    QQmlExpression expression(engine.rootContext(), nullptr, "asaCarSelectionModel.rowCount");
    const QVariant value = expression.evaluate();
    QVERIFY(!expression.hasError());
    QCOMPARE(value.userType(), int(QMetaType::Int));
    QCOMPARE(value.toInt(), 3);
}

void TestAsaCarSelectionModel::databaseWithoutTablesKeepsTheRows()
{
    const QString name = QStringLiteral("empty");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_dir.filePath("empty.sqlite"));
        QVERIFY(db.open());
        DebugCapture log;
        AsaCarSelectionModel model(db);
        QCOMPARE(log.lines(),
                 QStringList{"AsaCarSelectionModel::AsaCarSelectionModel(QSqlDatabase, QObject*) preparing query FAIL"});
        model.Vyx5SqlQueryModel::setQuery(QStringLiteral("SELECT 'Kept' AS model_type"), db);
        log.clear();
        model.update(100);
        QCOMPARE(column(model, "model_type"), QString("Kept"));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().at(0).startsWith("SqlError: void AsaCarSelectionModel::update(unsigned int) "),
                 qPrintable(log.lines().at(0)));
    }
    QSqlDatabase::removeDatabase(name);
}

QTEST_GUILESS_MAIN(TestAsaCarSelectionModel)
#include "test_asacarselectionmodel.moc"
