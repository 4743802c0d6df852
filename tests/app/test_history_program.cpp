// The history pages of the whole program on a prepared history, in a zone
// east of UTC: the car-history list newest first, its searches by customer
// and by day, the reports of two chosen vehicles and the way back to the
// same search, the questions before deleting; and the beam list as a page
// places it.

#include "historydatabase.h"
#include "measurement.h"
#include "programrun.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlQuery>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using programtest::item;
using programtest::page;
using programtest::type;

// A stored vehicle as the history pages show it.
struct Vehicle
{
    QString customer, plate, vehicle, vin;
    QDateTime time; // local
};
Vehicle anna, bernd, clara;

QDateTime localDay(int daysAgo, int hour, int minute)
{
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, minute));
}

QString shown(const QDateTime &local)
{
    return local.toString("dd.MM.yyyy hh:mm");
}

bool exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(HistoryDatabase::database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// Stores a measurement of `results` beams taken at `local`, and gives the
// vehicle that time too.
bool measure(qlonglong car, const QDateTime &local, int results)
{
    const qlonglong id = HistoryDatabase::storeMeasurement(int(car), 1, 1, 1.2, 0.0, 0, 10);
    if (id < 0)
        return false;
    for (int i = 0; i < results; ++i) {
        Measurement beam(Measurement::LowBeam, i % 2 ? Measurement::RightBeam : Measurement::LeftBeam);
        beam.setLux(12.5);
        beam.setPitch(-1.2);
        beam.setIsValid(true);
        beam.setTime(local);
        beam.setImage(QImage(8, 8, QImage::Format_RGB32));
        const int type = i < 2 ? Measurement::PreMeasurement : Measurement::PostMeasurement;
        if (!HistoryDatabase::storeMeasurementResult(id, type, &beam))
            return false;
    }
    const QString stored = local.toUTC().toString("yyyy-MM-dd HH:mm:ss");
    return exec("UPDATE measurements SET time = ? WHERE id = ?", {stored, id})
           && exec("UPDATE carhistory SET time = ? WHERE id = ?", {stored, car});
}

// Anna's vehicle from the model database, measured three days ago and
// yesterday; Bernd's typed in by hand, measured today at 00:30 (the day
// before in UTC); Clara's from an earlier release without a plate (NULL).
bool prepareHistory()
{
    if (!HistoryDatabase().init(QString::fromLatin1(HistoryDatabase::kDefaultFile), "qxd_mdb.sqlite"))
        return false;
    QSqlQuery model(HistoryDatabase::database());
    if (!model.exec("SELECT md.id, md.id_make, md.id_series, mk.name, md.type FROM qxd.model md "
                    "JOIN qxd.make mk ON mk.id = md.id_make WHERE md.id > 0 LIMIT 1")
        || !model.next())
        return false;
    const int modelId = model.value(0).toInt(), makeId = model.value(1).toInt(), seriesId = model.value(2).toInt();
    const QString vehicle = model.value(3).toString() + " " + model.value(4).toString();

    anna = {"Anna Berger", "K-AB 100", vehicle, "WVWZZZ1JZ3W000001", localDay(1, 9, 15)};
    // Markup in a typed name is a name like any other.
    bernd = {"Bernd <b>Castor</b><br>&amp; Co", "B-BC 200", "Nordwerk Roadster", "VINMANUAL00000002", localDay(0, 0, 30)};
    clara = {"Clara Dorn", "", vehicle, "VINNOPLATE0000003", localDay(2, 8, 0)};
    const qlonglong a = HistoryDatabase::storeCarInHistory(modelId, makeId, seriesId, anna.customer, anna.plate, anna.vin);
    const qlonglong b = HistoryDatabase::storeManualCarInHistory("Nordwerk", "Roadster", "2015-06", "M20", "110",
                                                                 "1998", bernd.customer, bernd.plate, bernd.vin);
    const qlonglong c = HistoryDatabase::storeCarInHistory(modelId, makeId, seriesId, clara.customer, {}, clara.vin);
    const bool stored = measure(a, localDay(3, 10, 0), 2) && measure(a, anna.time, 2) && measure(b, bernd.time, 4)
                        && measure(c, clara.time, 1)
                        && exec("UPDATE carhistory SET licenseplate = NULL WHERE id = ?", {c});
    HistoryDatabase::database().close();
    return stored;
}

// The texts of one table row's cells.
QStringList row(const char *table, int index)
{
    QQuickItem *rowItem = programtest::findItem(item(table), QString("tableRow%1").arg(index));
    QStringList cells;
    for (int i = 0; rowItem; ++i) {
        QQuickItem *cell = programtest::findItem(rowItem, QString("tableCell%1").arg(i));
        if (!cell)
            break;
        cells << cell->property("text").toString();
    }
    return cells;
}

QStringList carRow(const Vehicle &v)
{
    return {v.customer, v.plate, v.vehicle, v.vin, shown(v.time)};
}

int count(const char *table)
{
    return item(table)->property("count").toInt();
}

// Chooses the search mode through the mode list's popup.
void chooseMode(int mode)
{
    QVERIFY(programtest::tap("searchMode"));
    QVERIFY(programtest::tap(QString("searchMode%1").arg(mode)));
    QTRY_COMPARE(item("searchMode")->property("currentIndex").toInt(), mode);
}

} // namespace

class TestHistoryProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void carHistoryNewestFirst();
    void customerSearch();
    void oneDaySearch();
    void reportsOfTwoVehicles();
    void backKeepsTheSearch();
    void deletesAskFirst();
    void beamList();
};

// Opening the page lists every vehicle, the one without a plate too.
void TestHistoryProgram::carHistoryNewestFirst()
{
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/History/Vyx5CarHistory.qml");
    QTRY_VERIFY(item("carHistoryTable"));
    QCOMPARE(programtest::findObject("locationBar")->property("label").toString(), QString("Fahrzeughistorie"));
    QTRY_COMPARE(count("carHistoryTable"), 3);
    QCOMPARE(row("carHistoryTable", 0), carRow(bernd));
    QCOMPARE(row("carHistoryTable", 1), carRow(anna));
    QCOMPARE(row("carHistoryTable", 2), carRow(clara));
    QVERIFY(!item("tableEmpty")->isVisible());
    QVERIFY(!item("navContinue")->isVisible());
    // A row chosen and unchosen again: nothing is chosen, no row reads as
    // the current one.
    for (int tap = 0; tap < 2; ++tap)
        QVERIFY(programtest::tap("tableRow1", "carHistoryTable"));
    QTRY_COMPARE(item("carHistoryTable")->property("selectedRows").toList(), QVariantList());
    QCOMPARE(programtest::currentTableRows("carHistoryTable"), QList<int>());
    // Drawn as typed: one line as wide as every character of it, tags too.
    QQuickItem *name = programtest::findItem(programtest::findItem(item("carHistoryTable"), "tableRow0"), "tableCell0");
    QCOMPARE(name->property("lineCount").toInt(), 1);
    const QFontMetricsF metrics(name->property("font").value<QFont>());
    QVERIFY(name->implicitWidth() >= metrics.horizontalAdvance(bernd.customer));
}

// Any part of the name in any case; an unknown name shows the empty list's
// text; no text lists every vehicle again.
void TestHistoryProgram::customerSearch()
{
    chooseMode(1);
    QVERIFY(programtest::tap("searchText"));
    type("BERG");
    QTRY_COMPARE(count("carHistoryTable"), 1);
    QCOMPARE(row("carHistoryTable", 0), carRow(anna));
    type("x");
    QTRY_COMPARE(count("carHistoryTable"), 0);
    QVERIFY(item("tableEmpty")->isVisible());
    QCOMPARE(item("tableEmpty")->property("text").toString(), QString("Keine Fahrzeuge gefunden."));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(programtest::mainWindow(), Qt::Key_Backspace);
    QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
    QTRY_COMPARE(count("carHistoryTable"), 3);
}

// Today is preset: Bernd's vehicle, measured after local midnight, which in
// UTC was still the day before.
void TestHistoryProgram::oneDaySearch()
{
    chooseMode(3);
    QTRY_COMPARE(count("carHistoryTable"), 1);
    QCOMPARE(row("carHistoryTable", 0), carRow(bernd));
    QCOMPARE(item("startDate_d")->property("value").toInt(), QDate::currentDate().day());
    QCOMPARE(item("endDate_y")->property("value").toInt(), QDate::currentDate().year());
}

// Anna's two measurements and Bernd's one, each listed once although each
// has several results.
void TestHistoryProgram::reportsOfTwoVehicles()
{
    chooseMode(1);
    QVERIFY(programtest::tap("searchText"));
    type("er");
    QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
    QTRY_COMPARE(count("carHistoryTable"), 2);
    QVERIFY(programtest::tap("tableRow0", "carHistoryTable"));
    QVERIFY(programtest::tap("tableRow1", "carHistoryTable"));
    QVERIFY(programtest::tap("navContinue"));
    QTRY_COMPARE(page(), QString("/qml/Views/History/Vyx5ReportSelection.qml"));
    QTRY_VERIFY(item("reportTable"));
    QTRY_COMPARE(count("reportTable"), 3);
    QCOMPARE(row("reportTable", 0), QStringList({shown(bernd.time), bernd.customer, bernd.plate}));
    QCOMPARE(row("reportTable", 1), QStringList({shown(anna.time), anna.customer, anna.plate}));
    QCOMPARE(row("reportTable", 2), QStringList({shown(localDay(3, 10, 0)), anna.customer, anna.plate}));
    QCOMPARE(item("selectedCount")->property("text").toString(), QString("0 von 3 Reporten ausgewählt"));
    QVERIFY(programtest::tap("tableRow2", "reportTable"));
    QTRY_COMPARE(item("selectedCount")->property("text").toString(), QString("1 von 3 Reporten ausgewählt"));
    QVERIFY(programtest::tap("navUp"));
    QCOMPARE(item("reportTable")->property("currentIndex").toInt(), 1);
    // The arrows' row shows.
    QCOMPARE(programtest::currentTableRows("reportTable"), QList<int>{1});
    // Anna's older report deleted: the list anew, nothing chosen and no row
    // shown as the current one.
    QVERIFY(programtest::tap("reportDelete"));
    QTRY_VERIFY(programtest::isOpen("deleteReportsQuestion"));
    QVERIFY(programtest::tap("dialogAcceptButton", "deleteReportsQuestion"));
    QTRY_COMPARE(programtest::findObject("reportProgressDialog")->property("text").toString(),
                 QString("Report erfolgreich gelöscht."));
    QVERIFY(programtest::tap("dialogAcceptButton", "reportProgressDialog"));
    QTRY_COMPARE(count("reportTable"), 2);
    QCOMPARE(row("reportTable", 1), QStringList({shown(anna.time), anna.customer, anna.plate}));
    QCOMPARE(item("selectedCount")->property("text").toString(), QString("0 von 2 Reporten ausgewählt"));
    QCOMPARE(programtest::currentTableRows("reportTable"), QList<int>());
}

void TestHistoryProgram::backKeepsTheSearch()
{
    QVERIFY(programtest::tap("navCancel"));
    QTRY_COMPARE(page(), QString("/qml/Views/History/Vyx5CarHistory.qml"));
    QTRY_VERIFY(item("carHistoryTable"));
    QCOMPARE(item("searchMode")->property("currentIndex").toInt(), 1);
    QCOMPARE(item("searchText")->property("text").toString(), QString("er"));
    QTRY_COMPARE(count("carHistoryTable"), 2);
    QCOMPARE(item("carHistoryTable")->property("selectedRows").toList(), QVariantList({0, 1}));
    QVERIFY(item("navContinue")->isVisible());
}

int stored(const char *table)
{
    QSqlQuery query(HistoryDatabase::database());
    return query.exec(QString("SELECT count(*) FROM %1").arg(table)) && query.next() ? query.value(0).toInt() : -1;
}

QString question(const char *dialog)
{
    return programtest::findObject(dialog)->property("text").toString();
}

// Deleting vehicles or reports asks first, naming how many; "Nein" deletes
// nothing. Of Anna's and Bernd's vehicles, Bernd's stays chosen.
void TestHistoryProgram::deletesAskFirst()
{
    QVERIFY(programtest::tap("tableRow1", "carHistoryTable"));
    QTRY_COMPARE(item("carHistoryTable")->property("selectedRows").toList(), QVariantList({0}));
    QVERIFY(programtest::tap("deleteVehicles"));
    QTRY_VERIFY(programtest::isOpen("deleteVehiclesQuestion"));
    QCOMPARE(question("deleteVehiclesQuestion"), QString("1 Fahrzeug(e) und alle Messungen löschen?"));
    QVERIFY(programtest::tap("dialogCancelButton", "deleteVehiclesQuestion"));
    QTRY_VERIFY(!programtest::isOpen("deleteVehiclesQuestion"));
    QCOMPARE(stored("carhistory"), 3);
    QCOMPARE(count("carHistoryTable"), 2);

    // Bernd's report: asked, kept, then asked again and deleted.
    QVERIFY(programtest::tap("navContinue"));
    QTRY_COMPARE(page(), QString("/qml/Views/History/Vyx5ReportSelection.qml"));
    QTRY_COMPARE(count("reportTable"), 1);
    QVERIFY(programtest::tap("tableRow0", "reportTable"));
    for (const char *answer : {"dialogCancelButton", "dialogAcceptButton"}) {
        QVERIFY(programtest::tap("reportDelete"));
        QTRY_VERIFY(programtest::isOpen("deleteReportsQuestion"));
        QCOMPARE(question("deleteReportsQuestion"), QString("1 Bericht(e) löschen?"));
        QCOMPARE(stored("measurements"), 3);
        QVERIFY(programtest::tap(answer, "deleteReportsQuestion"));
        QTRY_VERIFY(!programtest::isOpen("deleteReportsQuestion"));
    }
    QTRY_VERIFY(programtest::isOpen("reportProgressDialog"));
    QTRY_COMPARE(question("reportProgressDialog"), QString("Report erfolgreich gelöscht."));
    QVERIFY(programtest::tap("dialogAcceptButton", "reportProgressDialog"));
    QTRY_COMPARE(count("reportTable"), 0);
    QCOMPARE(stored("measurements"), 2);

    QVERIFY(programtest::tap("navCancel"));
    QTRY_COMPARE(page(), QString("/qml/Views/History/Vyx5CarHistory.qml"));
    QTRY_VERIFY(item("carHistoryTable"));
    QVERIFY(programtest::tap("deleteVehicles"));
    QTRY_VERIFY(programtest::isOpen("deleteVehiclesQuestion"));
    QVERIFY(programtest::tap("dialogAcceptButton", "deleteVehiclesQuestion"));
    QTRY_COMPARE(stored("carhistory"), 2);
    QCOMPARE(stored("measurements"), 2);
    QTRY_COMPARE(count("carHistoryTable"), 1);
}

// The default beams with their icons; a tap names its beam type.
void TestHistoryProgram::beamList()
{
    QFile qml("BeamPage.qml");
    QVERIFY(qml.open(QIODevice::WriteOnly));
    qml.write("import QtQuick 2.15\nimport \"qrc:/qml/Elements/Lists\"\n"
              "Item { objectName: \"beamPage\"; property int chosen: 0\n"
              "  Vyx5BeamList { anchors.fill: parent; onBeamSelected: parent.chosen = beamType } }\n");
    qml.close();
    programtest::contextObject("Vyx5Loader")->setProperty("source",
                                                          QUrl::fromLocalFile(QFileInfo(qml).absoluteFilePath()));
    QVERIFY(programtest::tap("beam2"));
    QCOMPARE(programtest::findObject("beamPage")->property("chosen").toInt(), 2);
    for (const char *beam : {"beam1", "beam2", "beam3"}) {
        QQuickItem *icon = programtest::findItem(item(beam), "beamIcon");
        QVERIFY(icon);
        QCOMPARE(icon->property("status").toInt(), 1); // Image.Ready
    }
}

int main(int argc, char **argv)
{
    // Central European time: local days begin an hour or two before UTC's.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    programtest::ProgramRun run;
    run.ending = programtest::Ending::ShutdownPage;
    run.prepare = [](programtest::ProgramRoot &) { return prepareHistory(); };
    return programtest::runProgram<TestHistoryProgram>(argc, argv, run);
}

#include "test_history_program.moc"
