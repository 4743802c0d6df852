// The report actions of the whole program on a prepared history: a report
// written to the USB stick and one deleted (once confirmed) through the report
// selection with the progress dialog and its result, a vehicle deleted (once
// confirmed) from the car history, and the mail page keeping what is typed.

#include "camerapicture.h"
#include "historydatabase.h"
#include "measurement.h"
#include "programrun.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {

using programtest::item;
using programtest::type;

// Two vehicles typed in by hand, each with one measurement of low beam left
// and right, pre and post.
bool prepareHistory()
{
    // The object is a temporary, yet the static calls below work on the database it opened: the
    // connection outlives it.
    if (!HistoryDatabase().init(QString::fromLatin1(HistoryDatabase::kDefaultFile), "qxd_mdb.sqlite"))
        return false;
    // Counts up through both vehicles, so the eight pictures (2 vehicles x 2 sides x pre and post)
    // each get their own seed.
    quint32 seed = 1;
    for (const char *customer : {"Mara Mohn", "Nils Nord"}) {
        const qlonglong car = HistoryDatabase::storeManualCarInHistory("Volkswagen", "Golf", "2019", "CJZ", "81",
                                                                       "1395", customer, "K-MM 1", "VIN");
        const qlonglong id = HistoryDatabase::storeMeasurement(int(car), 0, 1, 1.2, 1.0, 0, 60);
        if (id < 0)
            return false;
        for (int location : {Measurement::LeftBeam, Measurement::RightBeam}) {
            for (int type : {Measurement::PreMeasurement, Measurement::PostMeasurement}) {
                Measurement beam(Measurement::LowBeam, location);
                beam.setPitch(-1.2);
                beam.setIsValid(true);
                beam.setTime(QDateTime::currentDateTime());
                beam.setImage(vyx::test::cameraPicture(64, 48, seed++));
                if (!HistoryDatabase::storeMeasurementResult(id, type, &beam))
                    return false;
            }
        }
    }
    // The results are stored through this connection, so it is closed only after the last of them.
    HistoryDatabase::database().close();
    return true;
}

// Gives an empty text while the dialog does not exist, so a QTRY_COMPARE on it keeps polling
// instead of reading from a null pointer.
QString dialogText()
{
    QObject *dialog = programtest::findObject("reportProgressDialog");
    return dialog ? dialog->property("text").toString() : QString();
}

// Loads the car history and waits for its rows. It expects both prepared vehicles, so it can only
// be used before vehicleDeleted has removed one.
void openReports()
{
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/History/Vyx5CarHistory.qml");
    QTRY_VERIFY(item("carHistoryTable"));
    QTRY_COMPARE(item("carHistoryTable")->property("count").toInt(), 2);
}

} // namespace

// The cases share one running program and one history and build on each other in the order
// declared: reportToStick leaves a report chosen, reportDeleted deletes that one, and
// vehicleDeleted counts on the vehicle still chosen and on a single measurement being left. Moving
// or leaving out one of the first three breaks those after it.
class TestReportProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void reportToStick();
    void reportDeleted();
    void vehicleDeleted();
    void mailPageKeepsValues();
};

// Goes from the car history to the reports of one vehicle and writes its only report to the stick.
// The first table row is the vehicle stored last, as the customer's name in the PDF's file name
// shows.
void TestReportProgram::reportToStick()
{
    openReports();
    QVERIFY(programtest::tap("tableRow0", "carHistoryTable"));
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY(item("reportTable"));
    QTRY_COMPARE(item("reportTable")->property("count").toInt(), 1);
    // Nothing is chosen yet, so there is nothing to write; the button comes alive only with the
    // tap on the row.
    QVERIFY(!item("reportUsb")->isEnabled());
    QVERIFY(programtest::tap("tableRow0", "reportTable"));
    QTRY_VERIFY(item("reportUsb")->isEnabled());
    QVERIFY(programtest::tap("reportUsb"));
    QTRY_COMPARE_WITH_TIMEOUT(dialogText(), QString("Report erfolgreich generiert und auf USB-Stick gespeichert."),
                              60000);
    // The work is done and can no longer be cancelled, so only the accept button is left.
    QVERIFY(!item("dialogCancelButton")->isVisible());
    QVERIFY(programtest::tap("dialogAcceptButton", "reportProgressDialog"));
    // The closed dialog can still be found, so its visibility is checked and not whether it
    // exists.
    QTRY_VERIFY(!programtest::findObject("reportProgressDialog")->property("visible").toBool());
    // The report and nothing else, no temporary file either.
    const QStringList files = programtest::deviceFolderEntries("/mnt/usb");
    // Must come before files[0] is read: on a wrong count QCOMPARE leaves the case, so an empty
    // list is not indexed.
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^Nils_Nord_[-_0-9]+\\.pdf$").match(files[0]).hasMatch(), qPrintable(files[0]));
    // The report stays chosen: "E-Mail" right after acts on it (here it says
    // why it cannot mail without network settings).
    QCOMPARE(item("selectedCount")->property("text").toString(), QString("1 von 1 Reporten ausgewählt"));
    QVERIFY(programtest::tap("reportMail"));
    QTRY_VERIFY(programtest::isOpen("networkIncompleteDialog"));
    QCOMPARE(programtest::findObject("networkIncompleteDialog")->property("text").toString(),
             QString("E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind."));
    QVERIFY(programtest::tap("dialogAcceptButton", "networkIncompleteDialog"));
    QTRY_VERIFY(!programtest::isOpen("networkIncompleteDialog"));
}

// The report chosen before; once deleted the list is read anew.
void TestReportProgram::reportDeleted()
{
    // No row is tapped here: the button acts on the choice reportToStick left. The question has to
    // be accepted before the deletion starts.
    QVERIFY(programtest::tap("reportDelete"));
    QTRY_VERIFY(programtest::isOpen("deleteReportsQuestion"));
    QVERIFY(programtest::tap("dialogAcceptButton", "deleteReportsQuestion"));
    QTRY_COMPARE(dialogText(), QString("Report erfolgreich gelöscht."));
    QVERIFY(programtest::tap("dialogAcceptButton", "reportProgressDialog"));
    QTRY_COMPARE(item("reportTable")->property("count").toInt(), 0);
    // Two measurements were prepared, one for each vehicle. The one left belongs to the other
    // vehicle, so the deletion took no more than the chosen report.
    QCOMPARE(HistoryDatabase::countMeasurements(), 1);
    QVERIFY(programtest::tap("navCancel"));
}

// Deletes the vehicle that still has its measurement. openReports finds two vehicles here although
// the reports of one are gone: deleting the last report does not remove its vehicle.
void TestReportProgram::vehicleDeleted()
{
    openReports();
    // The vehicle chosen before stays chosen: unchoose it, choose the other.
    QTRY_VERIFY(item("deleteVehicles")->isEnabled());
    // A tap on a chosen row takes the choice back. Without it both rows would be chosen and both
    // vehicles deleted.
    QVERIFY(programtest::tap("tableRow0", "carHistoryTable"));
    QTRY_VERIFY(!item("deleteVehicles")->isEnabled());
    QVERIFY(programtest::tap("tableRow1", "carHistoryTable"));
    QVERIFY(programtest::tap("deleteVehicles"));
    QTRY_VERIFY(programtest::isOpen("deleteVehiclesQuestion"));
    QVERIFY(programtest::tap("dialogAcceptButton", "deleteVehiclesQuestion"));
    QTRY_COMPARE(item("carHistoryTable")->property("count").toInt(), 1);
    QCOMPARE(HistoryDatabase::countCarHistory(), 1);
    // The last measurement belonged to this vehicle and goes with it: 2 prepared, 1 after
    // reportDeleted, 0 now.
    QCOMPARE(HistoryDatabase::countMeasurements(), 0);
}

// Types mail settings, accepts them and follows them into the Settings object, the settings file
// and the page opened again; then clears them and types over the defaults. It needs nothing from
// the history cases.
void TestReportProgram::mailPageKeepsValues()
{
    programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/Preferences/Vyx5InterfacePreferences.qml");
    QVERIFY(programtest::tap("mailPreferencesEntry"));
    // The server fields are disabled while the device's own service is chosen, so this choice
    // comes before the typing.
    QVERIFY(programtest::tap("mailOwnServer"));
    const std::pair<const char *, const char *> typed[] = {
        {"mailRecipientInput", "kunde@example.org"}, {"mailHostInput", "127.0.0.1"}, {"mailPortInput", "2525"},
        {"mailFromInput", "geraet@example.org"},     {"mailUserInput", "werkstatt"}, {"mailPWInput", "geheim"},
    };
    for (const auto &[field, text] : typed) {
        QVERIFY(programtest::tap(field));
        // Emptied first, so that the field ends up with the typed text alone, whatever it held
        // before.
        item(field)->setProperty("text", QString());
        type(text);
        QVERIFY(programtest::hideKeyboard());
    }
    // The password shows as dots until revealed.
    QCOMPARE(item("mailPWInput")->property("displayText").toString().size(), 6);
    QVERIFY(item("mailPWInput")->property("displayText").toString() != "geheim");
    QVERIFY(programtest::tap("mailPWInputReveal"));
    QTRY_COMPARE(item("mailPWInput")->property("displayText").toString(), QString("geheim"));
    QVERIFY(programtest::tap("navAccept"));
    QObject *settings = programtest::contextObject("Settings");
    // Waits for the first value only; the others are compared at once, so they must have been
    // stored by the time the recipient is.
    QTRY_COMPARE(settings->property("mailRecipient").toString(), QString("kunde@example.org"));
    QCOMPARE(settings->property("mailUseCustomSettings").toInt(), 1);
    QCOMPARE(settings->property("mailHost").toString(), QString("127.0.0.1"));
    QCOMPARE(settings->property("mailPort").toInt(), 2525);
    QCOMPARE(settings->property("mailFrom").toString(), QString("geraet@example.org"));
    QCOMPARE(settings->property("mailUser").toString(), QString("werkstatt"));
    QCOMPARE(settings->property("mailPW").toString(), QString("geheim"));
    // Reads the file itself, since the Settings object could hold the values without having
    // written them.
    QFile file(programtest::settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("mailPort=2525"));

    // Shown again as stored; "Löschen" back to the defaults.
    QVERIFY(programtest::tap("mailPreferencesEntry"));
    QTRY_COMPARE(item("mailHostInput")->property("text").toString(), QString("127.0.0.1"));
    QVERIFY(item("mailOwnServer")->property("checked").toBool());
    // Clearing also switches back to the device's service, which locks the host field again.
    QVERIFY(programtest::tap("mailClear"));
    QTRY_COMPARE(item("mailHostInput")->property("text").toString(), QString("smtp."));
    QVERIFY(item("mailDeviceService")->property("checked").toBool());
    QVERIFY(!item("mailHostInput")->isEnabled());
    // The first tap selects a default, so typing replaces it.
    QVERIFY(programtest::tap("mailOwnServer"));
    const std::pair<const char *, const char *> replaced[] = {{"mailHostInput", "mail.example.org"},
                                                              {"mailPortInput", "2525"}};
    // Unlike in the loop above the fields are not emptied first. If the tap did not select the
    // default, the typed host would be joined to "smtp." and the comparison would fail.
    for (const auto &[field, text] : replaced) {
        QVERIFY(programtest::tap(field));
        type(text);
        QVERIFY(programtest::hideKeyboard());
        QCOMPARE(item(field)->property("text").toString(), QString(text));
    }
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    run.ending = programtest::Ending::ShutdownPage;
    // Sets up what the cases expect to find: the stick's folder, whose entries reportToStick
    // lists, an empty file in place of the stick's device, and the history. The result tells
    // whether the history could be prepared.
    run.prepare = [](programtest::ProgramRoot &program) {
        program.root().mkdir("/mnt/usb");
        program.root().write("/dev/sda1", "");
        return prepareHistory();
    };
    return programtest::runProgram<TestReportProgram>(argc, argv, run);
}

#include "test_report_program.moc"
