/*
 * Checks a query model that names its roles after the result's columns and gives out values by row
 * and column name, or a whole column as a list of text. The tests share one in-memory table of
 * seven rows on the connection "models", which initTestCase builds before any of them runs. They
 * only read it, each through a model of its own, so their order does not matter. The helper run
 * executes a statement on that connection and returns the query, ready to be handed to a model.
 */
#include "sqltestsupport.h"
#include "vyx5sqlquerymodel.h"

#include <QSqlQuery>
#include <QTest>

using vyx::test::DebugCapture;

namespace {

QSqlQuery run(const QString &sql)
{
    // The connection is looked up by name, so initTestCase must have opened it. A failing
    // statement ends the whole program, because a helper that returns a value cannot fail a single
    // test.
    QSqlQuery query(QSqlDatabase::database("models"));
    if (!query.exec(sql))
        qFatal("query failed: %s", qPrintable(sql));
    return query;
}

// A subclass with its own presentation, as the filter lists have.
class UpperCaseModel : public Vyx5SqlQueryModel
{
public:
    // Declaring this overload hides the base's other data overloads. The using line below brings
    // them back, so that data(1, "name") compiles on this class.
    QVariant data(const QModelIndex &index, int role) const override
    {
        return Vyx5SqlQueryModel::data(index, role).toString().toUpper();
    }
    using Vyx5SqlQueryModel::data;
};

} // namespace

class TestVyx5SqlQueryModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutQuery();
    void rolesNamedAfterColumns();
    void valueByColumnName_data();
    void valueByColumnName();
    void newQueryReplacesRoles();
    void valuesOfColumn_data();
    void valuesOfColumn();
    void subclassPresentationApplies();
    void dumpToLog();
};

void TestVyx5SqlQueryModel::initTestCase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "models");
    // The database lives in memory and lasts as long as this connection stays open.
    db.setDatabaseName(":memory:");
    QVERIFY(db.open());
    run("CREATE TABLE t (id INTEGER, name TEXT)");
    // The names cover the cases of valuesOfColumn: "a" twice, pairs that differ only in case, and
    // one NULL.
    run("INSERT INTO t VALUES (1, 'b'), (2, 'a'), (3, 'B'), (4, 'abc'), (5, 'ABC'), (6, 'a'), (7, NULL)");
}

// Without a query each access gives an empty or invalid result; callers need no check beforehand.
void TestVyx5SqlQueryModel::withoutQuery()
{
    Vyx5SqlQueryModel model;
    QVERIFY(model.roleNames().isEmpty());
    QVERIFY(!model.data(0, "name").isValid());
    QVERIFY(model.valuesOfColumn("name", true, true).isEmpty());
}

void TestVyx5SqlQueryModel::rolesNamedAfterColumns()
{
    Vyx5SqlQueryModel model;
    // Column k gets role 256 + k, so the fourteenth has 256 + 13 = 269. An alias names the role,
    // and t.name becomes plain "name" without its table.
    model.setQuery(run("SELECT t.id AS c0, t.name, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 AS last FROM t"));
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(roles.size(), 14);
    QCOMPARE(roles.value(256), QByteArray("c0"));
    QCOMPARE(roles.value(257), QByteArray("name"));
    QCOMPARE(roles.value(269), QByteArray("last"));
    QCOMPARE(model.data(model.index(2, 0), 257).toString(), QString("B"));
    QCOMPARE(model.data(model.index(2, 0), 269).toInt(), 13);

    // The string form runs on the given connection the same way.
    model.setQuery("SELECT name AS n FROM t", QSqlDatabase::database("models"));
    QCOMPARE(model.roleNames().value(256), QByteArray("n"));
}

void TestVyx5SqlQueryModel::valueByColumnName_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    // The expected value is a QVariant so that a row can ask for no value at all, which is an
    // invalid QVariant.
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("first row") << 0 << "name" << QVariant("b");
    QTest::newRow("last row") << 6 << "id" << QVariant(7);
    QTest::newRow("name is case-sensitive") << 0 << "Name" << QVariant();
    QTest::newRow("unknown column") << 0 << "nope" << QVariant();
    // Seven rows make 0 to 6 the valid range, so 7 is the first row past the end.
    QTest::newRow("row == rowCount") << 7 << "id" << QVariant();
    QTest::newRow("negative row") << -1 << "id" << QVariant();
}

void TestVyx5SqlQueryModel::valueByColumnName()
{
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);

    Vyx5SqlQueryModel model;
    model.setQuery(run("SELECT id, name FROM t ORDER BY id"));
    // The model may load its rows in blocks, so the rest is fetched before the row count is
    // compared.
    while (model.canFetchMore())
        model.fetchMore();
    QCOMPARE(model.rowCount(), 7);
    const QVariant value = model.data(row, column);
    // Validity is compared first, since an invalid value and an empty text both turn into an empty
    // string.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value.toString(), expected.toString());
}

void TestVyx5SqlQueryModel::newQueryReplacesRoles()
{
    Vyx5SqlQueryModel model;
    model.setQuery(run("SELECT id, name FROM t"));
    QCOMPARE(model.data(0, "name").toString(), QString("b"));

    model.setQuery(run("SELECT id AS number FROM t"));
    // The old names must be gone, not merely joined by the new one.
    QCOMPARE(model.roleNames().values(), QList<QByteArray>{"number"});
    QVERIFY(!model.data(0, "name").isValid());
    QVERIFY(!model.data(model.index(0, 0), 257).isValid()); // role of the old second column
    QCOMPARE(model.data(0, "number").toInt(), 1);

    // An index of another model is not read.
    Vyx5SqlQueryModel other;
    // The other model has a row 0 as well, so the index is valid in itself and is refused only for
    // belonging elsewhere.
    other.setQuery(run("SELECT id FROM t"));
    QVERIFY(!model.data(other.index(0, 0), Qt::DisplayRole).isValid());
}

void TestVyx5SqlQueryModel::valuesOfColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all, null skipped") << "name" << false << false << QStringList{"b", "a", "B", "abc", "ABC", "a"};
    // The second "a" is dropped, while "abc" and "ABC" count as different.
    QTest::newRow("unique keeps first") << "name" << false << true << QStringList{"b", "a", "B", "abc", "ABC"};
    // Sorting goes by character code, which puts capitals before small letters: "B" comes before
    // "a".
    QTest::newRow("sorted case-sensitively") << "name" << true << true << QStringList{"ABC", "B", "a", "abc", "b"};
    QTest::newRow("numbers as text") << "id" << false << false << QStringList{"1", "2", "3", "4", "5", "6", "7"};
    QTest::newRow("unknown column") << "nope" << true << true << QStringList{};
}

void TestVyx5SqlQueryModel::valuesOfColumn()
{
    QFETCH(QString, column);
    QFETCH(bool, sorted);
    QFETCH(bool, unique);
    QFETCH(QStringList, expected);

    Vyx5SqlQueryModel model;
    model.setQuery(run("SELECT id, name FROM t ORDER BY id"));
    QCOMPARE(model.valuesOfColumn(column, sorted, unique), expected);
}

void TestVyx5SqlQueryModel::subclassPresentationApplies()
{
    UpperCaseModel model;
    model.setQuery(run("SELECT name FROM t ORDER BY id"));
    // Access by name passes through the overridden data, so a subclass need not override both
    // forms.
    QCOMPARE(model.data(1, "name").toString(), QString("A"));
    // Duplicates are dropped after the subclass has changed the text: b, a, B, abc, ABC, a become
    // B, A, B, ABC, ABC, A, and three are left.
    QCOMPARE(model.valuesOfColumn("name", false, true), QStringList({"B", "A", "ABC"}));
}

void TestVyx5SqlQueryModel::dumpToLog()
{
    Vyx5SqlQueryModel model;
    model.setQuery(run("SELECT id, name FROM t WHERE id < 3 ORDER BY id"));
    // The capture starts after the query is set, so that it holds the dump's messages.
    DebugCapture capture;
    model.dumpToLog();
    const QStringList log = capture.messages();
    // One line for the column names and one for each of the two rows.
    QCOMPARE(log.size(), 3);
    QVERIFY(log.at(0).contains("\"id\"") && log.at(0).contains("\"name\""));
    // A space follows each value, the last one included.
    QCOMPARE(log.mid(1), QStringList({"1 b ", "2 a "}));
}

// Nothing here is drawn, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestVyx5SqlQueryModel)
#include "test_vyx5sqlquerymodel.moc"
