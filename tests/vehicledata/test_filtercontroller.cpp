// The filter controller on the hand-made model database (filterfixture.cpp):
// one table of user steps, each from a fresh controller after its setup
// steps, with the state signal it brings, the lists it refills or empties and
// what they then show.

#include "beammodel.h"
#include "carhistorymodel.h"
#include "filterfixture.h"
#include "modeldatabase.h"
#include "reportmodel.h"
#include "sqltestsupport.h"
#include "vyx5filtercontroller.h"
#include "vyx5sqlquerymodel.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>
#include <vector>

using vyx::test::DebugCapture;

namespace {

// The order is shared: list(), shown() and the reset spies use the same index, so 0 is make, 1
// fuelType and 2 series. With "Model" added, a name is the controller's property, as in
// "makeModel". The loops over the lists count to 8 and must follow a change here.
const char *const kListNames[] = {"make", "fuelType", "series", "engineCode", "kw", "ccm", "shortName", "car"};

Vyx5SqlQueryModel *list(const Vyx5FilterController &controller, int i)
{
    return controller.property(QByteArray(kListNames[i]) + "Model").value<Vyx5SqlQueryModel *>();
}

// The rows of list i as a picker shows them (the first role, which is each
// list's text), joined by ",".
QString shown(const Vyx5FilterController &controller, int i)
{
    // The loop ends when the model has no more to fetch or when a fetch leaves the row count as it
    // was. Starting at -1 lets a list with 0 rows try one fetch.
    Vyx5SqlQueryModel *model = list(controller, i);
    // A list that never had a query claims more rows it never brings.
    for (int rows = -1; model->canFetchMore() && model->rowCount() != rows;) {
        rows = model->rowCount();
        model->fetchMore();
    }
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->data(model->index(row, 0), Qt::UserRole).toString();
    return values.join(',');
}

// Every list as "name=rows", one per line.
QString allShown(const Vyx5FilterController &controller)
{
    // The lines follow kListNames, and the expected texts in steps_data() must keep that order.
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines << QStringLiteral("%1=%2").arg(kListNames[i], shown(controller, i));
    return lines.join('\n');
}

// One user step: "<slot> <row>", "reset" or "awn" (a workshop order's car:
// Alpha, series 10, "B", 100 kW, any ccm and AFS, no engine code).
void act(Vyx5FilterController &controller, const QString &step)
{
    // "handleMake 0" becomes a call of handleMake(0). Without a second word, value(1) is an empty
    // string and the row 0, which "reset" and "awn" don't use. Slots are looked up by name at run
    // time, so a misspelt one fails the QVERIFY; that leaves only this helper, and the calling
    // test goes on.
    const QStringList words = step.split(' ');
    const int row = words.value(1).toInt();
    if (words[0] == "reset")
        controller.reset();
    else if (words[0] == "awn")
        controller.handleAsanetworkCarData(1, 10, QVariant("B"), 100, -1, -1, QVariant());
    else
        QVERIFY(QMetaObject::invokeMethod(&controller, qPrintable(words[0]), Q_ARG(int, row)));
}

// Lets the state machine start or take its queued transitions.
void settle()
{
    // Handling one event can queue another, so several passes are made to let such a chain run
    // out.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Same order as the spies array in steps(), which takes its names from here by index.
const char *const kStateSignals[]
    = {"stateMakeSelected", "stateFuelTypeSelected", "stateCarModelAvailable", "stateExitSession"};

} // namespace

// Qt Test runs initTestCase first and skips the other slots if it fails, so they can count on the
// open model database. Tests that need a controller build their own, and no selection carries over
// from one to the next.
class TestFilterController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithMakesOnly();
    void steps_data();
    void steps();
    void flagIsSetBeforeStateCarModelAvailable();
    void leavingCarModelAvailableClearsTheFlag();
    void fuelWordsTranslateAlike();
    void fuelStepInEnglish();
    void teardownLeavesConnectionsOpen();

private:
    QTemporaryDir m_dir;
};

void TestFilterController::initTestCase()
{
    // As the program registers it for QML.
    qRegisterMetaType<Vyx5SqlQueryModel *>();
    // The "qxd" connection opened here stays open for the whole run; teardownLeavesConnectionsOpen
    // checks that at the end.
    QVERIFY(vyx::test::openFilterFixture(m_dir.filePath("qxd.sqlite")));
}

void TestFilterController::startsWithMakesOnly()
{
    Vyx5FilterController controller;
    settle();
    // Before any choice the four optional lists hold just their "-" row, while fuel types, series
    // and cars are empty. Cargo, Zero, Neg and Empty are in the fixture's make table but must not
    // be offered.
    QCOMPARE(allShown(controller),
             QString("make=Alpha,Beta,Delta\nfuelType=\nseries=\nengineCode=-\nkw=-\nccm=-\nshortName=-\ncar="));
    QVERIFY(!controller.isCarModelAvailable());
    for (int i = 0; i < 8; ++i)
        QCOMPARE(list(controller, i)->parent(), &controller);
}

// In each row, setup holds steps separated by ";" and step is the one under test. state and
// changed name the signals and the reset lists, joined by ",", and lists is the full text from
// allShown(). log holds fragments separated by "|" that must all be logged; an empty log means
// that no "ERROR " may appear.
void TestFilterController::steps_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("lists");
    QTest::addColumn<QString>("log");

    // Makes: Alpha, Beta, Delta. Alpha's fuels: Benzin, Diesel, Elektro, X, b.
    // Alpha's Benzin series: 3, 12, 0, astra, Golf.
    const QString afterMake = "make=Alpha,Beta,Delta\nfuelType=Benzin,Diesel,Elektro,X,b\nseries=\n"
                              "engineCode=-\nkw=-\nccm=-\nshortName=-\ncar=";
    // The fixture stores these series as 12, 3, Golf, astra, 0. The expected order puts 3 before
    // 12, so by value and not as text, then 0, then the names with case ignored. "Many" is absent
    // because its models are all fuel "D".
    const QString afterFuel = "make=Alpha,Beta,Delta\nfuelType=Benzin,Diesel,Elektro,X,b\nseries=3,12,0,astra,Golf\n"
                              "engineCode=-\nkw=-\nccm=-\nshortName=-\ncar=";
    const QString head = "make=Alpha,Beta,Delta\nfuelType=Benzin,Diesel,Elektro,X,b\nseries=3,12,0,astra,Golf\n";
    // Series "12" with fuel "B" has models 1 to 7. Van (80 kW, empty engine code) and Bus (70 kW,
    // empty ccm) are listed as cars but add no values to the optional lists. The models "a-type",
    // with an empty kW, and "Null", with a NULL engine code, show up nowhere.
    const QString afterSeries = head
        + "engineCode=-,AAA,BBB,CCC\nkw=-,90,100,120\nccm=-,0,1600,2000\nshortName=-,Comfort,Sport\n"
          "car=5,12,Bus,Kombi,Van";
    const QString afterReset
        = "make=Alpha,Beta,Delta\nfuelType=\nseries=\nengineCode=-\nkw=-\nccm=-\nshortName=-\ncar=";
    // Picks Alpha, Benzin and series row 1. Row 0 is "3", so row 1 is "12", the series with the
    // special cases.
    const QString toSeries = "handleMake 0;handleFuelType 0;handleSeries 1";

    QTest::newRow("make") << ""
                          << "handleMake 0"
                          << "stateMakeSelected"
                          << "fuelType,series,engineCode,kw,ccm,shortName,car" << afterMake << "";
    // A repeated make is ignored: no signal and no list reset.
    QTest::newRow("same make again") << "handleMake 0"
                                     << "handleMake 0"
                                     << ""
                                     << "" << afterMake << "";
    // Row 1 is Beta, whose two models have fuels "H" and "G". The choices made under Alpha must
    // not survive in the later lists.
    QTest::newRow("other make empties every later list")
        << toSeries << "handleMake 1"
        << "stateMakeSelected"
        << "fuelType,series,engineCode,kw,ccm,shortName,car"
        << "make=Alpha,Beta,Delta\nfuelType=Gas,Hybrid\nseries=\nengineCode=-\nkw=-\nccm=-\nshortName=-\ncar="
        << "";
    // Makes end at row 2. The log is given as two fragments, which leaves the text between them
    // free.
    QTest::newRow("make row that does not exist") << ""
                                                  << "handleMake 9"
                                                  << ""
                                                  << "" << afterReset << "ERROR |: invalid id 9";
    QTest::newRow("fuel type") << "handleMake 0"
                               << "handleFuelType 0"
                               << "stateFuelTypeSelected"
                               << "series,engineCode,kw,ccm,shortName,car" << afterFuel << "";
    // Unlike a repeated make, a repeated fuel type takes effect: it signals again, refills the
    // series and empties the lists after them, so the chosen series is lost.
    QTest::newRow("same fuel type again") << toSeries << "handleFuelType 0"
                                          << "stateFuelTypeSelected"
                                          << "series,engineCode,kw,ccm,shortName,car" << afterFuel << "";
    // The rows are Benzin 0, Diesel 1, Elektro 2, X 3 and b 4. "X" comes from model 11 and is
    // shown as its bare letter; choosing it is refused and leaves the lists alone.
    QTest::newRow("fuel letter without word") << "handleMake 0"
                                              << "handleFuelType 3"
                                              << ""
                                              << "" << afterMake << "ERROR |: invalid fuelType at row 3";
    QTest::newRow("series") << "handleMake 0;handleFuelType 0"
                            << "handleSeries 1"
                            << "stateCarModelAvailable"
                            << "engineCode,kw,ccm,shortName,car" << afterSeries << "";
    QTest::newRow("series row that does not exist") << "handleMake 0;handleFuelType 0"
                                                    << "handleSeries 7"
                                                    << ""
                                                    << "" << afterFuel << "ERROR |: invalid series id at row 7";
    // Row 1 is 90 kW, which only Kombi has. The kW list itself is not reset and keeps its other
    // values, so the user can switch directly; the other optional lists narrow to that car.
    // Kombi's name is empty, hence the lone "-" under shortName.
    QTest::newRow("kW") << toSeries << "handleKw 1"
                        << ""
                        << "engineCode,ccm,shortName,car"
                        << head + "engineCode=-,CCC\nkw=-,90,100,120\nccm=-,0\nshortName=-\ncar=Kombi"
                        << "";
    // Row 0 is the "-" entry and lifts the filter, which brings back the same lists as right after
    // the series step.
    QTest::newRow("kW any again") << toSeries + ";handleKw 1"
                                  << "handleKw 0"
                                  << ""
                                  << "engineCode,ccm,shortName,car" << afterSeries << "";
    // Row 2 is "BBB", the code of model 2 alone: 120 kW, 2000 ccm, Comfort.
    QTest::newRow("engine code") << toSeries << "handleEngineCode 2"
                                 << ""
                                 << "kw,ccm,shortName,car"
                                 << head + "engineCode=-,AAA,BBB,CCC\nkw=-,120\nccm=-,2000\nshortName=-,Comfort\ncar=12"
                                 << "";
    QTest::newRow("engine code row that does not exist")
        << toSeries << "handleEngineCode 9"
        << ""
        << "" << afterSeries << "ERROR |Vyx5FilterController::handleEngineCode|at row 9";
    // Row 1 is a stored ccm of 0. It has to filter like any other value and not count as "any", so
    // only Kombi is left.
    QTest::newRow("ccm") << toSeries << "handleCcm 1"
                         << ""
                         << "engineCode,kw,shortName,car"
                         << head + "engineCode=-,CCC\nkw=-,90\nccm=-,0,1600,2000\nshortName=-\ncar=Kombi"
                         << "";
    // Row 2 is "Sport", the name of models 1 and 4 among the cars listed. Van is shown, but with
    // its empty engine code it adds neither 80 kW nor 1400 ccm.
    QTest::newRow("short name") << toSeries << "handleShortName 2"
                                << ""
                                << "engineCode,kw,ccm,car"
                                << head + "engineCode=-,AAA\nkw=-,100\nccm=-,1600\nshortName=-,Comfort,Sport\ncar=5,Van"
                                << "";
    QTest::newRow("short name row that does not exist") << toSeries << "handleShortName 9"
                                                        << ""
                                                        << "" << afterSeries << "ERROR |: invalid short name at row 9";
    // Alpha and series 10 are already chosen, so no state signal follows. The 100 kW leave car "5"
    // alone, yet the kW list, though refilled, still offers 90 and 120.
    QTest::newRow("workshop order's car") << toSeries << "awn"
                                          << ""
                                          << "engineCode,kw,ccm,shortName,car"
                                          << head + "engineCode=-,AAA\nkw=-,90,100,120\nccm=-,1600\nshortName=-\ncar=5"
                                          << "";
    QTest::newRow("reset from car models")
        << toSeries << "reset"
        << "stateExitSession"
        << "make,fuelType,series,engineCode,kw,ccm,shortName,car" << afterReset << "";
    // With no session to leave there is no stateExitSession, but all eight lists are refilled all
    // the same.
    QTest::newRow("reset in Initial") << ""
                                      << "reset"
                                      << ""
                                      << "make,fuelType,series,engineCode,kw,ccm,shortName,car" << afterReset << "";
    // Only models 2, 8 and 40 have AFS; they belong to Alpha and Delta, so Beta drops out.
    QTest::newRow("AFS") << ""
                         << "handleAFS 1"
                         << ""
                         << "make"
                         << "make=Alpha,Delta\nfuelType=\nseries=\nengineCode=-\nkw=-\nccm=-\nshortName=-\ncar="
                         << "";
    // 0 asks for cars without AFS and is not the same as no choice: Delta, whose one model has
    // AFS, is gone, while a fresh controller lists it. Repeating the value resets nothing.
    QTest::newRow("same AFS again") << "handleAFS 0"
                                    << "handleAFS 0"
                                    << ""
                                    << ""
                                    << "make=Alpha,Beta\nfuelType=\nseries=\nengineCode=-\nkw=-\nccm=-\nshortName=-\n"
                                       "car="
                                    << "";
    // Alpha's models with AFS are 2 (fuel "B") and 8 (fuel "E"), so two of its five fuel types
    // remain.
    QTest::newRow("AFS narrows the fuel types") << "handleAFS 1"
                                                << "handleMake 0"
                                                << "stateMakeSelected"
                                                << "fuelType,series,engineCode,kw,ccm,shortName,car"
                                                << "make=Alpha,Delta\nfuelType=Benzin,Elektro\nseries=\nengineCode=-\n"
                                                   "kw=-\nccm=-\nshortName=-\ncar="
                                                << "";
}

void TestFilterController::steps()
{
    QFETCH(QString, setup);
    QFETCH(QString, step);
    QFETCH(QString, lists);
    QFETCH(QString, log);

    Vyx5FilterController controller;
    settle();
    for (const QString &earlier : setup.split(';', Qt::SkipEmptyParts)) {
        act(controller, earlier);
        settle();
    }
    // The spies and the debug capture start after the setup has settled, so they see the tested
    // step and nothing earlier.
    QSignalSpy made(&controller, &Vyx5FilterController::stateMakeSelected);
    QSignalSpy fuel(&controller, &Vyx5FilterController::stateFuelTypeSelected);
    QSignalSpy cars(&controller, &Vyx5FilterController::stateCarModelAvailable);
    QSignalSpy exited(&controller, &Vyx5FilterController::stateExitSession);
    // Held by pointer because a QSignalSpy is a QObject and can't be copied or moved into a
    // vector.
    std::vector<std::unique_ptr<QSignalSpy>> resets;
    for (int i = 0; i < 8; ++i)
        resets.push_back(std::make_unique<QSignalSpy>(list(controller, i), &QAbstractItemModel::modelReset));

    DebugCapture capture;
    act(controller, step);
    QCOMPARE(made.count() + fuel.count() + cars.count() + exited.count(), 0); // only through the event loop
    settle();

    QStringList states;
    const QSignalSpy *spies[] = {&made, &fuel, &cars, &exited};
    // A signal that comes twice is listed twice and fails the comparison. The names follow the
    // array, not the order in which the signals came.
    for (int i = 0; i < 4; ++i) {
        for (int n = 0; n < spies[i]->count(); ++n)
            states << kStateSignals[i];
    }
    QStringList changed;
    // A list counts once here, however many times it was reset.
    for (int i = 0; i < 8; ++i) {
        if (!resets[i]->isEmpty())
            changed << kListNames[i];
    }
    QTEST(states.join(','), "state");
    QTEST(changed.join(','), "changed");
    QCOMPARE(allShown(controller), lists);
    if (log.isEmpty()) {
        QVERIFY2(!capture.contains("ERROR "), qPrintable(capture.lines().join('\n')));
    } else {
        for (const QString &part : log.split('|'))
            QVERIFY2(capture.contains(part), qPrintable(part));
    }
}

// The flag is read inside the signal's handler, where a user of the signal would read it. The last
// two steps each bring the signal, as choosing another series enters the state anew, hence two
// entries.
void TestFilterController::flagIsSetBeforeStateCarModelAvailable()
{
    Vyx5FilterController controller;
    settle();
    QList<bool> seen;
    connect(&controller, &Vyx5FilterController::stateCarModelAvailable, this,
            [&] { seen << controller.isCarModelAvailable(); });
    for (const char *step : {"handleMake 0", "handleFuelType 0", "handleSeries 1", "handleSeries 0"}) {
        act(controller, step);
        settle();
    }
    QCOMPARE(seen, (QList<bool>{true, true}));
    QVERIFY(controller.property("carModelAvailable").toBool());
}

void TestFilterController::leavingCarModelAvailableClearsTheFlag()
{
    // Each way out gets a fresh controller, since leaving changes the state that the next one has
    // to start from.
    for (const char *leave : {"handleFuelType 0", "handleMake 1", "reset"}) {
        Vyx5FilterController controller;
        settle();
        settle();
        for (const char *step : {"handleMake 0", "handleFuelType 0", "handleSeries 1"}) {
            act(controller, step);
            settle();
        }
        QVERIFY(controller.isCarModelAvailable());
        act(controller, leave);
        settle();
        QVERIFY2(!controller.isCarModelAvailable(), leave);
    }
}

// The controller maps the shown word back with its own translations, so
// every shipped translation must give both contexts the same words.
void TestFilterController::fuelWordsTranslateAlike()
{
    const QDir dir(qEnvironmentVariable("VYX_BINARY_DIR") + "/i18n");
    const QStringList files = dir.entryList({"vyx5_*.qm"}, QDir::Files);
    // Without this, an empty folder would pass, as the loop below would have nothing to check.
    QVERIFY(files.contains("vyx5_en_GB.qm"));
    for (const QString &file : files) {
        QTranslator translator;
        QVERIFY(translator.load(dir.filePath(file)));
        for (const char *word : {"Benzin", "Diesel", "Hybrid", "Elektro", "Gas"}) {
            // translate() returns an empty string for a word it lacks, so a file that lacks it in
            // both contexts still passes. Only the English file must have all five words.
            const QString shown = translator.translate("Vyx5FuelTypeModel", word);
            QVERIFY2(shown == translator.translate("Vyx5FilterController", word), qPrintable(file + ": " + word));
            if (file == "vyx5_en_GB.qm")
                QVERIFY2(!shown.isEmpty(), word);
        }
    }
}

void TestFilterController::fuelStepInEnglish()
{
    QTranslator english;
    QVERIFY(english.load(qEnvironmentVariable("VYX_BINARY_DIR") + "/i18n/vyx5_en_GB.qm"));
    // Stays installed until the fuel step has settled, because the controller needs the same
    // translation to turn the shown word back into its letter.
    QCoreApplication::installTranslator(&english);
    Vyx5FilterController controller;
    settle();
    QSignalSpy fuel(&controller, &Vyx5FilterController::stateFuelTypeSelected);
    act(controller, "handleMake 0");
    QCOMPARE(shown(controller, 1), QString("Petrol,Diesel,Electric,X,b"));
    act(controller, "handleFuelType 2");
    settle();
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(fuel.count(), 1);
    // Row 2 is "Electric". Alpha's only model with fuel "E" is number 8, in series "12".
    QCOMPARE(shown(controller, 2), QString("12"));
}

// Under LeakSanitizer: the controller deletes its lists before QObject would,
// nothing twice, nothing left; neither it nor the history's lists, filled
// and destroyed, touch a database connection.
void TestFilterController::teardownLeavesConnectionsOpen()
{
    const QString history = QStringLiteral("vyx");
    {
        // This handle ends with the block; the code below finds the connection by its name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), history);
        db.setDatabaseName(m_dir.filePath("history.sqlite"));
        QVERIFY(db.open());
    }
    // Round 0 deletes the controller first and then its parent; round 1 leaves the controller to
    // the parent. Both ways must free everything exactly once.
    for (int round = 0; round < 2; ++round) {
        auto *parent = new QObject;
        auto *controller = new Vyx5FilterController(parent);
        // The steps are not settled, so the controller is destroyed without its event loop having
        // run.
        for (const char *step : {"handleMake 0", "handleFuelType 0", "handleSeries 1", "handleKw 1"})
            act(*controller, step);
        new BeamModel(ModelDatabase::database(), parent);
        auto *cars = new CarHistoryModel(QSqlDatabase::database(history, false), parent);
        auto *reports = new ReportModel(QSqlDatabase::database(history, false), parent);
        cars->update(4, QString());
        reports->update();
        if (round == 0)
            delete controller;
        delete parent;
    }
    // Passing false matters: by default, database() opens a closed connection, and the check would
    // then pass even if a destructor had closed it.
    QVERIFY(QSqlDatabase::database(QStringLiteral("qxd"), false).isOpen());
    QVERIFY(QSqlDatabase::database(history, false).isOpen());
    // The models that used this connection are gone by now, so it can be closed and its name
    // removed.
    QSqlDatabase::database(history, false).close();
    QSqlDatabase::removeDatabase(history);
}

// A QCoreApplication is enough for the event loop and the translators, so the test needs no
// display.
QTEST_GUILESS_MAIN(TestFilterController)
#include "test_filtercontroller.moc"
