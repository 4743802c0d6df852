// A documented test in the whole program against the broker and the device
// simulator as processes, as a workshop runs it: a vehicle typed in with its
// customer and measuring data, both low beams measured through the headlamp
// selection while the simulator's values move (before values after the 30th
// result, the adjusted after values), a store that the history refuses
// keeping everything, then the measurement stored with its report on the USB
// stick, and stored again when its report fails (no stick, the stick pulled
// while the report is written, a full stick); a tilted device opens the
// niveau dialog.

#include "historydatabase.h"
#include "namespaces.h"
#include "pdfreader.h"
#include "programrun.h"
#include "writecut.h"

#include <QImage>
#include <QQuickItem>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>

#include <memory>
#include <vector>

namespace {

using programtest::item;
using programtest::page;
using programtest::text;

const vyx::test::TempRoot *g_root = nullptr;

// A mount namespace of the test's own, for a small stick; made before any
// thread starts.
std::string enterMountNamespace()
{
    std::string error;
    return vyx::test::enterNamespaces(CLONE_NEWNS, &error) ? std::string() : error;
}

const std::string g_namespaceError = enterMountNamespace();

// Types into a field and puts the keyboard away, as its own key does.
void fill(const QString &field, const QString &value)
{
    QVERIFY(programtest::tap(field + "Input"));
    programtest::type(value);
    QVERIFY(programtest::hideKeyboard());
}

bool ctl(const QString &line)
{
    return programtest::ctl(line.split(' '));
}

// One query's first row as "a|b|c", "" when there is none.
QString row(const QString &sql)
{
    QSqlQuery query(HistoryDatabase::database());
    if (!query.exec(sql) || !query.next())
        return {};
    QStringList values;
    for (int i = 0; i < query.record().count(); ++i)
        values << query.value(i).toString();
    return values.join('|');
}

// A connection of the test's own to the history file, as another program
// would open it.
bool execOwn(const QString &sql)
{
    QSqlDatabase own = QSqlDatabase::contains("own") ? QSqlDatabase::database("own")
                                                      : QSqlDatabase::addDatabase("QSQLITE", "own");
    own.setDatabaseName(QString::fromStdString(g_root->file(HistoryDatabase::kDefaultFile)));
    return own.open() && QSqlQuery(own).exec(sql);
}

// Everything on the stick, a leftover temporary report included.
QStringList stickFiles()
{
    return programtest::deviceFolderEntries("/mnt/usb");
}

} // namespace

class TestMeasurementProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void vehicleTypedIn();
    void leftLowBeamAdjusted();
    void rightLowBeamOutOfWindow();
    void refusedStoreKeepsEverything();
    void storedWithReportOnTheStick();
    void storedWhenTheReportFails_data();
    void storedWhenTheReportFails();
    void tiltOpensTheNiveauDialog();
    void quickTestEndsWithoutStoring();

private:
    // Measures the chosen beam on `side` until its values and the before
    // values show `before` with the verdicts `beforeVerdicts`, then moves the
    // simulator to `after` (verdicts `afterVerdicts`) and accepts.
    void measure(const QString &side, const QString &before, const QString &beforeVerdicts, const QString &afterLine,
                 const QString &after, const QString &afterVerdicts);
};

void TestMeasurementProgram::vehicleTypedIn()
{
    QVERIFY(ctl("measure period=20 noise=0 settle=3"));
    QVERIFY(ctl("measure beam=0 side=0 pitch=-2.25 yaw=0.75"));
    QVERIFY(ctl("measure beam=0 side=1 pitch=-1.00 yaw=-1.50"));
    programtest::open("/qml/Views/Measurement/Vyx5DocumentedTest.qml");
    QVERIFY(programtest::tap("newVehicleEntry"));
    // The catalogue narrowed down first, then the vehicle typed in instead.
    for (const QString picker : {"makePicker", "fuelPicker", "seriesPicker"}) {
        QVERIFY(programtest::tap(picker + "Box"));
        QVERIFY(programtest::tap(picker + "0"));
    }
    QTRY_VERIFY(programtest::isShown("carTable"));
    QVERIFY(programtest::tap("manualEntry"));
    QTRY_VERIFY(page().endsWith("Vyx5ManualCarData.qml"));
    fill("manualMaker", "Nordwerk");
    fill("manualModel", "Roadster");
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5CustomerData.qml"));
    fill("customerName", "Erika Muster");
    fill("licensePlate", "M-VX 123");
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    QVERIFY(programtest::tap("vehicleType_1"));
    QVERIFY(programtest::tap("norm_0"));
    QVERIFY(programtest::tap("drivingDirection_1"));
    QVERIFY(programtest::tap("rakeInput"));
    QTest::keyClick(programtest::mainWindow(), Qt::Key_A, Qt::ControlModifier);
    programtest::type("1.2");
    QVERIFY(programtest::hideKeyboard());
    QVERIFY(programtest::tap("fogRakeInput"));
    QTest::keyClick(programtest::mainWindow(), Qt::Key_A, Qt::ControlModifier);
    programtest::type("1.0");
    QVERIFY(programtest::hideKeyboard());
    fill("distance", "60");
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5HeadlampSelection.qml"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::simulatorLogged("in 33/3 0"), 10000);
    QVERIFY(!programtest::isShown("navAccept"));
}

// The verdicts on the shown pitch and yaw, "" for none.
QString verdicts()
{
    return text("pitchVerdict") + " " + text("yawVerdict");
}

void TestMeasurementProgram::measure(const QString &side, const QString &before, const QString &beforeVerdicts,
                                     const QString &afterLine, const QString &after, const QString &afterVerdicts)
{
    QVERIFY(programtest::tap("beam1"));
    QVERIFY(programtest::tap(side));
    QVERIFY(programtest::tap("measureButton"));
    QTRY_VERIFY(programtest::isShown("measurementPanel"));
    QCOMPARE(text("measureTitle"), "Abblendlicht – " + QString(side == "sideLeft" ? "Links" : "Rechts"));
    // No result yet: nothing to accept, and no values or verdicts left from the beam before.
    QVERIFY(!programtest::isShown("measureAccept"));
    QCOMPARE(text("pitchValue") + " " + text("yawValue") + " " + text("brightnessValue"), QString("- - -"));
    QCOMPARE(verdicts(), QString(" "));
    QTRY_VERIFY_WITH_TIMEOUT(!programtest::isShown("measureStatus"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(text("pitchValue") + " " + text("yawValue"), before, 10000);
    QCOMPARE(verdicts(), beforeVerdicts);
    // The before values come with the 30th result after stability.
    QTRY_COMPARE_WITH_TIMEOUT(text("pitchBefore") + " " + text("yawBefore"),
                              "Vorher: " + before.section(' ', 0, 1) + " Vorher: " + before.section(' ', 2, 3),
                              10000);
    QVERIFY(ctl(afterLine));
    QTRY_COMPARE_WITH_TIMEOUT(text("pitchValue") + " " + text("yawValue"), after, 10000);
    QCOMPARE(verdicts(), afterVerdicts);
    QCOMPARE(text("brightnessValue"), QString("12.50 Lux"));
    QCOMPARE(text("brightnessVerdict"), QString());
    QVERIFY(programtest::tap("measureAccept"));
    QTRY_VERIFY(!programtest::isShown("measurementPanel"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::simulatorLogged("in 49/2 32 0000000001" + QString(54, '0')), 10000);
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(text(side + "Time")).hasMatch());
    QVERIFY(programtest::isShown("navAccept"));
}

void TestMeasurementProgram::leftLowBeamAdjusted()
{
    measure("sideLeft", "-2.25 % +0.75 %", "n.i.O. i.O.", "measure pitch=-1.25 yaw=0.25", "-1.25 % +0.25 %",
            "i.O. i.O.");
    QVERIFY(programtest::simulatorLogged(
        "in 49/2 32 000000000000000000000000010000000000000000000000010000009a99993f"));
}

void TestMeasurementProgram::rightLowBeamOutOfWindow()
{
    // The pitch's float lies a hair inside the window; the history keeps it
    // on the limit, and the panel judges it as the report will.
    measure("sideRight", "-1.00 % -1.50 %", "i.O. n.i.O.", "measure pitch=-0.90000004 yaw=-0.50", "-0.90 % -0.50 %",
            "n.i.O. i.O.");
}

// The history refuses the fourth result: nothing is stored, no report is
// written, the measurements stay for another try.
void TestMeasurementProgram::refusedStoreKeepsEverything()
{
    QVERIFY(execOwn("CREATE TRIGGER fourth BEFORE INSERT ON measure_results "
                    "WHEN (SELECT COUNT(*) FROM measure_results) >= 3 BEGIN SELECT RAISE(ABORT, 'full'); END"));
    QVERIFY(programtest::tap("navAccept"));
    QVERIFY(programtest::tap("saveToUsb"));
    QTRY_VERIFY(programtest::isOpen("saveErrorDialog"));
    QCOMPARE(programtest::findObject("saveErrorDialog")->property("text").toString(),
             QString("Die Messung konnte nicht gespeichert werden."));
    QVERIFY(programtest::tap("dialogAcceptButton", "saveErrorDialog"));
    QCOMPARE(row("SELECT COUNT(*) FROM measurements"), QString("0"));
    QCOMPARE(row("SELECT COUNT(*) FROM measure_results"), QString("0"));
    QVERIFY(stickFiles().isEmpty());
    QVERIFY(page().endsWith("Vyx5HeadlampSelection.qml"));
    QVERIFY(programtest::isShown("navAccept"));
    QVERIFY(execOwn("DROP TRIGGER fourth"));
}

void TestMeasurementProgram::storedWithReportOnTheStick()
{
    QVERIFY(programtest::tap("navAccept"));
    QVERIFY(programtest::tap("saveToUsb"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isShown("dialogAcceptButton"), 20000);
    QVERIFY(programtest::tap("dialogAcceptButton", "reportProgressDialog"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));

    QCOMPARE(row("SELECT COUNT(*) FROM carhistory"), QString("1"));
    QCOMPARE(row("SELECT COUNT(*), norm, vehicleType, rake, fogRake, drivingDirection, distance FROM measurements"),
             QString("1|0|1|12|10|1|60"));
    QCOMPARE(row("SELECT group_concat(r, ' ') FROM (SELECT measureType || ',' || beamType || ',' || beamLocation "
                 "|| ':' || pitch || '/' || yaw || '/' || lux AS r FROM measure_results "
                 "ORDER BY beamLocation, measureType)"),
             QString("0,1,0:-2250/750/12500 1,1,0:-1250/250/12500 0,1,1:-1000/-1500/12500 "
                     "1,1,1:-900/-500/12500"));
    QSqlQuery images(HistoryDatabase::database());
    QVERIFY(images.exec("SELECT image FROM measure_results"));
    while (images.next())
        QCOMPARE(QImage::fromData(images.value(0).toByteArray(), "PNG").size(), QSize(501, 341));

    const QStringList files = stickFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^Erika_Muster_\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d\\.pdf$").match(files[0]).hasMatch(),
             qPrintable(files[0]));
    const vyx::test::PdfReader reader(QString::fromStdString(g_root->file("/mnt/usb/")) + files[0]);
    QString pdf;
    for (int page = 1; page <= reader.pageCount(); ++page)
        pdf += reader.pageText(page);
    for (const char *expected : {"M-VX 123", "Vorher", "Nachher", "-2.25%", "+0.25%", "-0.90%", "12.50 Lux"})
        QVERIFY2(pdf.contains(QLatin1String(expected)), qPrintable(expected + ("\n" + pdf)));
    QCOMPARE(pdf.count(QRegularExpression("(?<!n\\.)i\\.O\\.")), 3);
    QCOMPARE(pdf.count("n.i.O."), 1);

    // The next vehicle starts from an empty selection.
    programtest::open("/qml/Views/Measurement/Vyx5DocumentedTest.qml");
    QVERIFY(programtest::tap("newVehicleEntry"));
    QTRY_VERIFY(page().endsWith("Vyx5CarSelection.qml"));
    QVERIFY(programtest::isShown("makePicker"));
    QVERIFY(!programtest::isShown("fuelPicker"));
    QVERIFY(!programtest::isShown("carTable"));
}

void TestMeasurementProgram::storedWhenTheReportFails_data()
{
    QTest::addColumn<QString>("stick");
    QTest::addColumn<QString>("message");

    const QString prefix = "Es wurde kein Report generiert.\n\n";
    QTest::newRow("no stick") << "missing" << prefix + "Zugriff auf USB-Stick nicht möglich.";
    QTest::newRow("stick pulled while written") << "pulled" << prefix + "Zugriff auf USB-Stick nicht möglich.";
    QTest::newRow("stick full") << "full" << prefix + "Fehler bei Erzeugung des Reports.";
}

// The report fails after the measurement was stored: the measurement stays,
// the message says why and where its report can still be made, OK (no
// cancel: nothing is left to cancel) acknowledges it, and the stick keeps
// only what it held.
void TestMeasurementProgram::storedWhenTheReportFails()
{
    QFETCH(QString, stick);
    QFETCH(QString, message);

    const QString measurements = row("SELECT COUNT(*) FROM measurements");
    const QStringList before = stickFiles();
    programtest::open("/qml/Views/History/Vyx5CarHistory.qml");
    QTRY_VERIFY(item("carHistoryTable"));
    QTRY_COMPARE(item("carHistoryTable")->property("count").toInt(), 1);
    // The vehicle stays chosen from the row before.
    if (!item("measureAgain")->isEnabled())
        QVERIFY(programtest::tap("tableRow0", "carHistoryTable"));
    QTRY_VERIFY(item("measureAgain")->isEnabled());
    QVERIFY(programtest::tap("measureAgain"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5HeadlampSelection.qml"));
    QVERIFY(programtest::tap("beam1"));
    QVERIFY(programtest::tap("sideLeft"));
    QVERIFY(programtest::tap("measureButton"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isShown("measureAccept"), 10000);
    QVERIFY(programtest::tap("measureAccept"));
    QTRY_VERIFY(programtest::isShown("navAccept"));
    QVERIFY(programtest::tap("navAccept"));

    const QString node = QString::fromStdString(g_root->file("/dev/sda1"));
    // The stick back in for the next row, whatever this one found.
    const auto reinsert = qScopeGuard([&node] { QFile(node).open(QIODevice::WriteOnly); });
    const std::string folder = g_root->file("/mnt/usb");
    // The report's temporary name, for the minute it is stored in and the next.
    QStringList names;
    std::vector<std::unique_ptr<vyx::test::WriteCut>> writes;
    if (stick == "missing") {
        QVERIFY(QFile::remove(node));
    } else if (stick == "pulled") {
        const QDateTime now = QDateTime::currentDateTime();
        for (const QDateTime &minute : {now, now.addSecs(60)}) {
            names << ".Erika_Muster_" + minute.toString("dd-MM-yyyy_hh-mm") + ".pdf.part";
            writes.push_back(std::make_unique<vyx::test::WriteCut>(folder + "/" + names.last().toStdString()));
            QVERIFY(writes.back()->ok());
        }
    } else {
        QVERIFY2(g_namespaceError.empty(), g_namespaceError.c_str());
        QCOMPARE(mount("vyx-stick", folder.c_str(), "tmpfs", 0, "size=4k"), 0);
    }
    auto unmount = qScopeGuard([&] {
        if (stick == "full")
            umount(folder.c_str());
    });
    QVERIFY(programtest::tap("saveToUsb"));
    QString written; // the temporary report that the stick was pulled under
    if (stick == "pulled") {
        QTRY_VERIFY_WITH_TIMEOUT(writes[0]->writing() || writes[1]->writing(), 20000);
        written = names[writes[0]->writing() ? 0 : 1];
        QVERIFY(QFile::remove(node));
        for (const auto &write : writes)
            write->cut();
    }
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isShown("dialogAcceptButton"), 20000);
    QVERIFY(!programtest::isShown("dialogCancelButton"));
    QCOMPARE(programtest::findObject("reportProgressDialog")->property("text").toString(),
             message + "\n\nDie Messung ist gespeichert. Der Bericht kann in der Fahrzeughistorie auf der Seite "
                       "\"Reporte\" erstellt werden.");
    QVERIFY(programtest::tap("dialogAcceptButton", "reportProgressDialog"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QCOMPARE(row("SELECT COUNT(*) FROM measurements"), QString::number(measurements.toInt() + 1));
    // Nothing of the failed report is left: not on the full stick, not
    // under the name the stick was pulled under.
    if (stick == "full") {
        QCOMPARE(stickFiles(), QStringList());
        unmount.dismiss();
        QCOMPARE(umount(folder.c_str()), 0);
    }
    QVERIFY(written.isEmpty() || !stickFiles().contains(written));
    writes.clear();
    QCOMPARE(stickFiles(), before);
}

void TestMeasurementProgram::tiltOpensTheNiveauDialog()
{
    programtest::contextObject("Session")->setProperty("sessionType", 1);
    programtest::open("/qml/Views/Measurement/Vyx5HeadlampSelection.qml");
    QVERIFY(programtest::tap("beam1"));
    QVERIFY(programtest::tap("sideLeft"));
    QVERIFY(programtest::tap("measureButton"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isShown("pitchValue"), 10000);
    QVERIFY(!programtest::isOpen("niveauLimitsDialog"));
    QVERIFY(ctl("incl pitch=1.5 roll=0"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("niveauLimitsDialog"), 10000);
    QVERIFY(ctl("incl pitch=0 roll=0"));
    QTRY_VERIFY_WITH_TIMEOUT(
        qAbs(programtest::contextObject("InclinometerService")->property("normedPitchValue").toDouble()) < 0.5, 10000);
    QVERIFY(programtest::tap("dialogAcceptButton", "niveauLimitsDialog"));
    QVERIFY(programtest::tap("measureCancel"));
    QTRY_VERIFY(!programtest::isShown("measurementPanel"));
    QVERIFY(!programtest::isShown("navAccept"));
}

// Cancel with a kept measurement asks first; a quick test's end stores
// nothing and starts afresh.
void TestMeasurementProgram::quickTestEndsWithoutStoring()
{
    QVERIFY(programtest::tap("measureButton"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isShown("measureAccept"), 10000);
    QVERIFY(programtest::tap("measureAccept"));
    QTRY_VERIFY(programtest::isShown("navAccept"));
    QVERIFY(programtest::tap("navCancel"));
    QTRY_VERIFY(programtest::isOpen("discardDialog"));
    QVERIFY(programtest::tap("dialogCancelButton", "discardDialog"));
    QTRY_VERIFY(!programtest::isOpen("discardDialog"));
    QVERIFY(page().endsWith("Vyx5HeadlampSelection.qml"));
    QVERIFY(programtest::tap("navAccept"));
    QTRY_VERIFY(programtest::isOpen("quitDialog"));
    QVERIFY(programtest::tap("dialogAcceptButton", "quitDialog"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QCOMPARE(programtest::contextObject("Session")->property("sessionType").toInt(), 0);
    bool kept = true;
    QMetaObject::invokeMethod(programtest::contextObject("MeasureControl"), "hasMeasurement", Q_RETURN_ARG(bool, kept));
    QVERIFY(!kept);
    QCOMPARE(row("SELECT COUNT(*) FROM measurements"), QString("4"));
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    run.ending = programtest::Ending::ShutdownPage;
    run.devsim = QStringList{"--state", "4"};
    // The picture paints before the camera's first frame.
    run.toleratedWarnings = QRegularExpression("^No Image available!$");
    run.prepare = [](programtest::ProgramRoot &program) {
        g_root = &program.root();
        program.root().mkdir("/mnt/usb");
        program.root().write("/dev/sda1", "");
        QFile params(RUNDATA_DIR "/vyx/imageprocessing/params.xml");
        return params.open(QIODevice::ReadOnly)
            && !program.root().write("/vyx/imageprocessing/params.xml", params.readAll().toStdString()).empty();
    };
    return programtest::runProgram<TestMeasurementProgram>(argc, argv, run);
}

#include "test_measurement_program.moc"
