// The vehicle selection in the whole program on the generated model database,
// tried as a new user would: a documented test with a new vehicle chosen by
// make, fuel type, model and power, the customer form storing it in the
// history and the additional data's back removing it again; a typed-in
// vehicle listed in the car history at once; home from the middle of a
// selection emptying every list.

#include "historydatabase.h"
#include "programrun.h"

#include <QModelIndex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlQuery>
#include <QTest>

#include <functional>

namespace {

using programtest::item;
using programtest::page;
using programtest::type;

QObject *session()
{
    return programtest::contextObject("Session");
}

// data(row, column) of a published list.
QVariant cell(const char *list, int row, const QString &column)
{
    QVariant value;
    QMetaObject::invokeMethod(programtest::contextObject(list), "data", Q_RETURN_ARG(QVariant, value),
                              Q_ARG(int, row), Q_ARG(QString, column));
    return value;
}

int rows(const char *list)
{
    int count = 0;
    QMetaObject::invokeMethod(programtest::contextObject(list), "rowCount", Q_RETURN_ARG(int, count),
                              Q_ARG(QModelIndex, QModelIndex()));
    return count;
}

// Whether the list of picker `name` is open.
bool listOpen(const QString &name)
{
    return item(name + "Box")->property("popup").value<QObject *>()->property("visible").toBool();
}

// Opens picker `name` and taps its entry `row`; the list closes.
void pick(const QString &name, int row)
{
    QVERIFY(programtest::tap(name + "Box"));
    QVERIFY(programtest::tap(name + QString::number(row)));
    QTRY_VERIFY(!listOpen(name));
}

// The optional pickers: name, list and the list's column.
const struct {
    const char *picker, *list, *column;
} kOptional[] = {{"engineCodePicker", "engineCodeModel", "engine_code"},
                 {"kwPicker", "kwModel", "kw"},
                 {"ccmPicker", "ccmModel", "ccm"},
                 {"shortNamePicker", "shortNameModel", "name"}};

// What the closed picker `name` shows.
QString shownText(const QString &name)
{
    return item(name + "Box")->property("displayText").toString();
}

// Opens picker `name`, reads the texts of its first entries (up to four) as
// the list shows them, and closes it with "-".
QStringList openListTexts(const QString &name, int count)
{
    QStringList texts;
    if (!programtest::tap(name + "Box"))
        return texts;
    programtest::screenshot(name + "-open");
    for (int row = 0; row < qMin(count, 4); ++row) {
        QQuickItem *entry = nullptr;
        if (!QTest::qWaitFor([&] { return (entry = item(name + QString::number(row))) != nullptr; }, 2000))
            return texts << QString("<no row %1>").arg(row);
        texts << entry->property("text").toString();
    }
    programtest::tap(name + "0");
    (void)QTest::qWaitFor([&] { return !listOpen(name); });
    return texts;
}

// Every optional picker shows "-" closed, and "-" and its values open.
void checkOptionalPickersFresh()
{
    for (const auto &optional : kOptional) {
        QCOMPARE(shownText(optional.picker), QString("-"));
        QStringList expected{"-"};
        for (int row = 1; row < qMin(rows(optional.list), 4); ++row)
            expected << cell(optional.list, row, optional.column).toString();
        QVERIFY(expected.size() > 1);
        QCOMPARE(openListTexts(optional.picker, rows(optional.list)), expected);
        QCOMPARE(shownText(optional.picker), QString("-"));
    }
}

// Make, fuel type and model of the first rows: the vehicles are listed.
void chooseModel()
{
    pick("makePicker", 0);
    QTRY_VERIFY(programtest::isShown("fuelPicker"));
    pick("fuelPicker", 0);
    QTRY_VERIFY(programtest::isShown("seriesPicker"));
    pick("seriesPicker", 0);
    QTRY_VERIFY(programtest::isShown("carTable"));
}

// Types into a field and puts the keyboard away, as its own key does.
void fill(const QString &field, const QString &text)
{
    QVERIFY(programtest::tap(field + "Input"));
    type(text);
    QVERIFY(programtest::hideKeyboard());
}

// The stored vehicle as "model|make|series|customer|plate|VIN", "" when gone.
QString storedCar(qlonglong id)
{
    QSqlQuery query(HistoryDatabase::database());
    query.prepare("SELECT id_model, id_make, id_series, name, licenseplate, vehicleIdNumber FROM carhistory "
                  "WHERE id = ?");
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return {};
    QStringList values;
    for (int i = 0; i < 6; ++i)
        values << query.value(i).toString();
    return values.join('|');
}

int storedCars()
{
    QSqlQuery query(HistoryDatabase::database());
    return query.exec("SELECT count(*) FROM carhistory") && query.next() ? query.value(0).toInt() : -1;
}

// "Neues Fahrzeug" to the customer form, with the first catalogue vehicle
// or one typed in.
void toCustomerForm(bool typedIn);

// The navigation bar's right-hand row moves its buttons when one of them
// hides; taps the one named once it lies inside the window again.
bool tapNavigation(const QString &name)
{
    QQuickItem *button = item(name);
    const auto inside = [button] {
        return button && button->mapToScene(QPointF(button->width(), 0)).x() <= programtest::mainWindow()->width();
    };
    return QTest::qWaitFor(inside, 5000) && programtest::tap(name);
}

void openNewVehicle()
{
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/Measurement/Vyx5DocumentedTest.qml");
    QVERIFY(programtest::tap("newVehicleEntry"));
    QTRY_VERIFY(page().endsWith("Vyx5CarSelection.qml"));
    QCOMPARE(session()->property("sessionType").toInt(), 2);
}

void toCustomerForm(bool typedIn)
{
    openNewVehicle();
    if (typedIn) {
        QVERIFY(programtest::tap("manualEntry"));
        QTRY_VERIFY(page().endsWith("Vyx5ManualCarData.qml"));
        fill("manualMaker", "Nordwerk");
        fill("manualModel", "Roadster");
    } else {
        chooseModel();
        QVERIFY(programtest::tap("tableRow0", "carTable"));
    }
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5CustomerData.qml"));
}

} // namespace

class TestVehicleSelectionProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void catalogueVehicleWithCustomer();
    void backFromAdditionalDataRemovesIt();
    void typedInVehicleInCarHistory();
    void measureAgainFromCarHistory();
    void homeResetsEveryList();
    void quickTestWithoutCustomer();
    void everyEndingStartsAfresh();
    void backAndForthStoresOneVehicle();
    void homeAndCancelAtEachStep_data();
    void homeAndCancelAtEachStep();
    void additionalDataSayWhatIsMissing();
};

void TestVehicleSelectionProgram::catalogueVehicleWithCustomer()
{
    openNewVehicle();
    QCOMPARE(programtest::findObject("locationBar")->property("label").toString(), QString("Fahrzeugauswahl"));
    QVERIFY(!programtest::isShown("fuelPicker") && !programtest::isShown("carTable"));
    pick("makePicker", 0);
    QTRY_VERIFY(programtest::isShown("fuelPicker"));
    QVERIFY(!programtest::isShown("seriesPicker"));
    pick("fuelPicker", 0);
    QTRY_VERIFY(programtest::isShown("seriesPicker"));
    pick("seriesPicker", 0);
    QTRY_VERIFY(programtest::isShown("carTable"));
    const int all = rows("carModel");
    QVERIFY(all > 0);
    QCOMPARE(item("carCount")->property("text").toString(), QString("Fahrzeuge: %1").arg(all));
    checkOptionalPickersFresh();
    // The first power value narrows the vehicles to those with it, and the
    // closed picker names it.
    const QString kw = cell("kwModel", 1, "kw").toString();
    pick("kwPicker", 1);
    QTRY_COMPARE(item("carCount")->property("text").toString(), QString("Fahrzeuge: %1").arg(rows("carModel")));
    for (int row = 0; row < rows("carModel"); ++row)
        QCOMPARE(cell("carModel", row, "kw").toString(), kw);
    QCOMPARE(session()->property("kwData").toString(), kw);
    QCOMPARE(shownText("kwPicker"), kw);
    // A later pick refills the power list: the chosen power stays shown.
    const QString ccm = cell("ccmModel", 1, "ccm").toString();
    pick("ccmPicker", 1);
    QTRY_COMPARE(shownText("ccmPicker"), ccm);
    programtest::screenshot("filters-chosen");
    QCOMPARE(shownText("kwPicker"), kw);
    QCOMPARE(shownText("engineCodePicker"), QString("-"));

    QVERIFY(!programtest::isShown("navContinue"));
    QVERIFY(programtest::tap("tableRow0", "carTable"));
    QTRY_VERIFY(programtest::isShown("navContinue"));
    const QString ids = QStringList({cell("carModel", 0, "modelId").toString(), cell("carModel", 0, "makeId").toString(),
                                     cell("carModel", 0, "seriesId").toString()})
                                .join('|');
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5CustomerData.qml"));
    QCOMPARE(session()->property("carMaker").toString(), cell("makeModel", 0, "name").toString());
    QCOMPARE(session()->property("carModel").toString(), cell("carModel", 0, "model_type").toString());

    fill("customerName", "Erika Muster");
    fill("licensePlate", "K-EM 42");
    fill("vehicleIdNumber", "WVWZZZ1JZ3W386752");
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    const qlonglong id = session()->property("carHistoryId").toLongLong();
    QVERIFY(id > 0);
    QCOMPARE(storedCar(id), ids + "|Erika Muster|K-EM 42|WVWZZZ1JZ3W386752");
    // Continue leads on to the headlamp selection.
    QVERIFY(programtest::isShown("navContinue"));
    QVERIFY(programtest::isShown("distance"));
}

void TestVehicleSelectionProgram::backFromAdditionalDataRemovesIt()
{
    const qlonglong id = session()->property("carHistoryId").toLongLong();
    QVERIFY(!storedCar(id).isEmpty());
    QVERIFY(tapNavigation("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5CustomerData.qml"));
    QCOMPARE(storedCar(id), QString());
    // The pickers show what was chosen when the user goes back once more.
    QVERIFY(tapNavigation("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5CarSelection.qml"));
    QTRY_VERIFY(programtest::isShown("carTable"));
    QCOMPARE(item("makePickerBox")->property("displayText").toString(), cell("makeModel", 0, "name").toString());
    QCOMPARE(item("kwPickerBox")->property("displayText").toString(), session()->property("kwData").toString());
    // So does the vehicle, which the information bar still names.
    QCOMPARE(item("carTable")->property("selectedRows").toList(), QVariantList{0});
    QVERIFY(programtest::isShown("navContinue"));
    QVERIFY(programtest::text("vehicleText").endsWith(cell("carModel", 0, "model_type").toString()));
}

void TestVehicleSelectionProgram::typedInVehicleInCarHistory()
{
    openNewVehicle();
    QVERIFY(programtest::tap("manualEntry"));
    QTRY_VERIFY(page().endsWith("Vyx5ManualCarData.qml"));
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(item("manualMaker")->property("marked").toBool());
    QVERIFY(item("manualModel")->property("marked").toBool());
    QVERIFY(page().endsWith("Vyx5ManualCarData.qml"));
    fill("manualMaker", "Nordwerk");
    fill("manualModel", "Roadster");
    fill("manualKw", "11a0");
    QCOMPARE(item("manualKwInput")->property("text").toString(), QString("110"));
    // A first registration in another form shows the form; one written
    // right that names no day says so.
    const std::pair<const char *, const char *> dates[] = {{"2020.02.03", "Format: 25.03.2019"},
                                                           {"31.02.2020", "Dieses Datum gibt es nicht."},
                                                           {"29.02.2021", "Dieses Datum gibt es nicht."}};
    for (const auto &[date, hint] : dates) {
        item("manualRegistrationInput")->setProperty("text", QString());
        fill("manualRegistration", date);
        QVERIFY(!item("manualRegistration")->property("marked").toBool());
        QVERIFY(tapNavigation("navContinue"));
        QTRY_VERIFY2(item("manualRegistration")->property("marked").toBool(), date);
        QCOMPARE(programtest::text("manualRegistrationHint"), QString(hint));
        QVERIFY(page().endsWith("Vyx5ManualCarData.qml"));
    }
    programtest::screenshot("registration-no-such-day");
    item("manualRegistrationInput")->setProperty("text", QString());
    fill("manualRegistration", "29.02.2020");
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5CustomerData.qml"));
    QVERIFY(session()->property("manualData").toBool());
    QCOMPARE(session()->property("carRegistrationDate").toString(), QString("29.02.2020"));
    fill("customerName", "Tom Typed");
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));

    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/History/Vyx5CarHistory.qml");
    QTRY_VERIFY(programtest::isShown("carHistoryTable"));
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = programtest::findItem(item("carHistoryTable"), "tableRow0")));
    QStringList cells;
    for (int i = 0; i < 3; ++i)
        cells << programtest::findItem(first, QString("tableCell%1").arg(i))->property("text").toString();
    QCOMPARE(cells.at(0), QString("Tom Typed"));
    QVERIFY2(cells.at(2).contains("Nordwerk"), qPrintable(cells.join('|')));
}

// The typed-in vehicle, measured once, measured again from the car history:
// the additional data start from that measurement; back leads to the car
// history and from there to the documented-test start page.
void TestVehicleSelectionProgram::measureAgainFromCarHistory()
{
    const qlonglong car = session()->property("carHistoryId").toLongLong();
    QVERIFY(HistoryDatabase::storeMeasurement(int(car), 1, 2, 1.5, 2.5, 0, 75) > 0);
    QSqlQuery plate(HistoryDatabase::database());
    QVERIFY(plate.exec(QString("UPDATE carhistory SET licenseplate = 'K-TT 1' WHERE id = %1").arg(car)));
    // The vehicle comes from the history alone.
    QMetaObject::invokeMethod(session(), "reset");
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/Measurement/Vyx5DocumentedTest.qml");
    QTRY_VERIFY(programtest::isShown("carHistoryEntry"));
    session()->setProperty("vehicleType", -1);
    QVERIFY(programtest::tap("carHistoryEntry"));
    QTRY_VERIFY(programtest::isShown("carHistoryTable"));
    QVERIFY(!item("measureAgain")->isEnabled());
    QVERIFY(programtest::tap("tableRow0", "carHistoryTable"));
    QTRY_VERIFY(item("measureAgain")->isEnabled());
    QVERIFY(programtest::tap("measureAgain"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    QCOMPARE(session()->property("sessionType").toInt(), 3);
    QCOMPARE(session()->property("carHistoryId").toLongLong(), car);
    QCOMPARE(session()->property("vehicleType").toInt(), 2);
    QCOMPARE(session()->property("norm").toInt(), 1);
    QCOMPARE(item("distanceInput")->property("text").toString(), QString("75"));
    QCOMPARE(item("rakeInput")->property("text").toString(), QString("1.5"));
    QCOMPARE(item("fogRakeInput")->property("text").toString(), QString("2.5"));
    QVERIFY(programtest::isShown("mountHeight"));
    QCOMPARE(programtest::text("vehicleText") + programtest::text("licensePlateText"),
             QString("Nordwerk Roadster (K-TT 1)"));

    QVERIFY(tapNavigation("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5CarHistory.qml"));
    QCOMPARE(storedCar(car).section('|', 3, 3), QString("Tom Typed"));
    QVERIFY(tapNavigation("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5DocumentedTest.qml"));
}

void TestVehicleSelectionProgram::homeResetsEveryList()
{
    openNewVehicle();
    pick("makePicker", 1);
    QTRY_VERIFY(programtest::isShown("fuelPicker"));
    pick("fuelPicker", 0);
    QTRY_VERIFY(programtest::isShown("seriesPicker"));
    pick("seriesPicker", 0);
    QTRY_VERIFY(programtest::isShown("carTable"));
    QVERIFY(programtest::tap("homeButton"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    for (const char *list : {"fuelTypeModel", "seriesModel", "carModel"})
        QCOMPARE(rows(list), 0);
    for (const char *list : {"engineCodeModel", "kwModel", "ccmModel", "shortNameModel"})
        QCOMPARE(rows(list), 1);
    QVERIFY(rows("makeModel") > 1);
    QVERIFY(!session()->property("makeModelIndex").toModelIndex().isValid());
    QVERIFY(!programtest::contextObject("filterController")->property("carModelAvailable").toBool());
}

// The quick test from the start view: no customer form, nothing stored;
// cancel keeps the session's kind and drops the vehicle.
void TestVehicleSelectionProgram::quickTestWithoutCustomer()
{
    // As the start-up dialogs leave it, the level sensor off, the
    // inclinometer OK.
    programtest::contextObject("Settings")->setProperty("settingsCheckedAtStartup", true);
    QVERIFY(programtest::ctl({"incl", "status=1"}));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QVERIFY(programtest::tap("quickTestButton"));
    QVERIFY(programtest::tap("dialogAcceptButton", "niveauWarning"));
    QTRY_VERIFY(page().endsWith("Vyx5CarSelection.qml"));
    QCOMPARE(session()->property("sessionType").toInt(), 1);
    chooseModel();
    // The vehicles listed, none chosen: none shows as the current row.
    QCOMPARE(programtest::currentTableRows("carTable"), QList<int>());
    QVERIFY(programtest::tap("tableRow0", "carTable"));
    QTRY_VERIFY(programtest::isShown("navContinue"));
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    QCOMPARE(session()->property("carHistoryId").toLongLong(), -1);
    QVERIFY(!session()->property("carMaker").toString().isEmpty());

    QVERIFY(tapNavigation("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5CarSelection.qml"));
    QVERIFY(tapNavigation("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QCOMPARE(session()->property("sessionType").toInt(), 1);
    QCOMPARE(session()->property("carMaker").toString(), QString());
    QCOMPARE(rows("carModel"), 0);
}

// However a documented vehicle ends, "Neues Fahrzeug" shows the selection as
// on the first visit: the make alone, no filters, no table.
void TestVehicleSelectionProgram::everyEndingStartsAfresh()
{
    const auto toStart = [] { QTRY_VERIFY(page().endsWith("Vyx5StartView.qml")); };
    const std::pair<const char *, std::function<void()>> endings[] = {
        // As the measurement controller ends a stored measurement.
        {"stored", [&] {
             QVERIFY(QMetaObject::invokeMethod(session(), "reset"));
             programtest::open("/qml/Views/Vyx5StartView.qml");
             toStart();
         }},
        {"home", [&] {
             QVERIFY(programtest::tap("homeButton"));
             toStart();
         }},
        {"cancel", [] {
             QVERIFY(tapNavigation("navCancel"));
             QTRY_VERIFY(page().endsWith("Vyx5DocumentedTest.qml"));
         }},
    };
    for (const auto &[name, end] : endings) {
        openNewVehicle();
        chooseModel();
        pick("kwPicker", 1);
        QTRY_VERIFY(shownText("kwPicker") != "-");
        end();
        openNewVehicle();
        QVERIFY2(shownText("makePicker").isEmpty(), name);
        for (const char *hidden : {"fuelPicker", "seriesPicker", "kwPicker", "carTable", "carCount"})
            QVERIFY2(!programtest::isShown(hidden), qPrintable(QString("%1: %2").arg(name, hidden)));
        chooseModel();
        checkOptionalPickersFresh();
        QCOMPARE(item("carCount")->property("text").toString(), QString("Fahrzeuge: %1").arg(rows("carModel")));
        QVERIFY(programtest::tap("homeButton"));
        toStart();
    }
}

// Continue from the customer form, back from the additional data and
// continue again: one vehicle in the history, with what was entered last.
void TestVehicleSelectionProgram::backAndForthStoresOneVehicle()
{
    for (const bool typedIn : {true, false}) {
        const int before = storedCars();
        toCustomerForm(typedIn);
        fill("customerName", "Hin Her");
        QVERIFY(tapNavigation("navContinue"));
        QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
        QCOMPARE(storedCars(), before + 1);
        QVERIFY(tapNavigation("navCancel"));
        QTRY_VERIFY(page().endsWith("Vyx5CustomerData.qml"));
        QCOMPARE(storedCars(), before);
        fill("licensePlate", "HH-1");
        QVERIFY(tapNavigation("navContinue"));
        QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
        QCOMPARE(storedCars(), before + 1);
        const qlonglong id = session()->property("carHistoryId").toLongLong();
        QCOMPARE(storedCar(id).section('|', 3, 4), QString("Hin Her|HH-1"));
        QVERIFY(programtest::tap("homeButton"));
        QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    }
}

// What home and cancel leave in the history, from the customer form and
// from the additional data, for both kinds of vehicle: cancel walks back out
// of the selection, removing what it stored; home keeps a vehicle once the
// customer form is done.
void TestVehicleSelectionProgram::homeAndCancelAtEachStep_data()
{
    QTest::addColumn<bool>("typedIn");
    QTest::addColumn<bool>("customerDone");
    QTest::addColumn<bool>("home");
    QTest::addColumn<int>("stored");
    for (const bool typedIn : {false, true}) {
        const char *kind = typedIn ? "typed in" : "catalogue";
        QTest::addRow("%s, customer form, home", kind) << typedIn << false << true << 0;
        QTest::addRow("%s, customer form, cancel", kind) << typedIn << false << false << 0;
        QTest::addRow("%s, additional data, home", kind) << typedIn << true << true << 1;
        QTest::addRow("%s, additional data, cancel", kind) << typedIn << true << false << 0;
    }
}

void TestVehicleSelectionProgram::homeAndCancelAtEachStep()
{
    QFETCH(bool, typedIn);
    QFETCH(bool, customerDone);
    QFETCH(bool, home);
    QFETCH(int, stored);
    const int before = storedCars();
    toCustomerForm(typedIn);
    fill("customerName", "Schritt");
    if (customerDone) {
        QVERIFY(tapNavigation("navContinue"));
        QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    }
    if (home) {
        QVERIFY(programtest::tap("homeButton"));
    } else {
        while (!page().endsWith("Vyx5DocumentedTest.qml")) {
            const QString from = page();
            QVERIFY(tapNavigation("navCancel"));
            QTRY_VERIFY(page() != from);
        }
    }
    QTRY_VERIFY(page().endsWith(home ? "Vyx5StartView.qml" : "Vyx5DocumentedTest.qml"));
    QCOMPARE(storedCars(), before + stored);
    QCOMPARE(session()->property("sessionType").toInt(), 0);
}

// Continue without the height marks the field and asks for it with its
// range; a value outside says the range; a prefilled rake is replaced by
// typing.
void TestVehicleSelectionProgram::additionalDataSayWhatIsMissing()
{
    toCustomerForm(true);
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    QCOMPARE(programtest::text("distanceHint"), QString("20 bis 200 cm"));
    QVERIFY(tapNavigation("navContinue"));
    QTRY_VERIFY(item("distance")->property("marked").toBool());
    QVERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    QCOMPARE(programtest::text("distanceHint"), QString("Bitte eingeben: 20 bis 200 cm"));
    programtest::screenshot("height-missing");
    // The number pad has no language key, which the text keyboard has.
    QVERIFY(programtest::tap("distanceInput"));
    QTRY_VERIFY(programtest::keyboardSettled());
    QTRY_VERIFY(programtest::item("changeLanguageKey") && !programtest::isShown("changeLanguageKey"));
    programtest::screenshot("height-number-pad");
    type("250");
    QVERIFY(programtest::hideKeyboard());
    QVERIFY(item("distance")->property("marked").toBool());
    QCOMPARE(programtest::text("distanceHint"), QString("20 bis 200 cm"));
    QCOMPARE(session()->property("distance").toInt(), -1);

    QVERIFY(programtest::tap("rakeInput"));
    QTRY_COMPARE(item("rakeInput")->property("selectedText").toString(), item("rake")->property("text").toString());
    QTRY_VERIFY(programtest::keyboardSettled());
    QCOMPARE(programtest::text("keyboardFieldName"), QString("Neigung in %"));
    programtest::screenshot("rake-keyboard");
    type("2,5");
    QVERIFY(programtest::hideKeyboard());
    QCOMPARE(item("rake")->property("text").toString(), QString("2,5"));
    QCOMPARE(session()->property("rake").toDouble(), 2.5);
    QVERIFY(programtest::tap("homeButton"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    run.ending = programtest::Ending::ShutdownPage;
    run.devsim = QStringList{"--state", "4"};
    return programtest::runProgram<TestVehicleSelectionProgram>(argc, argv, run);
}

#include "test_vehicleselection_program.moc"
