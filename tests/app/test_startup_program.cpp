// The start view's dialog chain in the whole program against the broker and
// the device simulator. Each case prepares the simulator, then runs the
// program once or more (this binary again, VYX_STARTUP_STAGE naming the
// run) on the same device root, as a device that restarts:
//   states   the dialogs due for a table of settings, the menu inert until
//            the end, a password user, service login, the home button; then
//            (run "refused") user and region saves that the card refuses
//   silent   nobody answers the start-up requests: the chain starts after
//            about 3 s
//   update   after an update the legal texts are due again; refusing the
//            terms switches the device off
//   fresh    a new device as a new user meets it: id, hardware version and
//            region, the restart, then the rest of the chain, the company
//            page and the documented test up to the car history
// With VYX_SCREENSHOT_DIR set, the screens along the way are saved there.

#include "fullmedium.h"
#include "logcapture.h"
#include "programrun.h"
#include "pwhashcalculator.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace {

using programtest::isOpen;
using programtest::isShown;
using programtest::page;

const QString kStartPage = "/qml/Views/Vyx5StartView.qml";
const QString kChainLine = "StartView: continueStartUpDialogs: ";

QString stage()
{
    return qEnvironmentVariable("VYX_STARTUP_STAGE");
}

// Whether the simulator received `pair` ("49/3").
bool received(const QString &pair)
{
    const QStringList messages = programtest::receivedMessages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const QString &message) { return message.startsWith("in " + pair + " "); });
}

// The dialog flags the chain logged, in order.
QStringList chainLog()
{
    QStringList flags;
    for (const std::string &line : vyx::test::LogCapture::lines()) {
        const QString text = QString::fromStdString(line);
        const int at = text.indexOf(kChainLine);
        if (at >= 0)
            flags << text.mid(at + kChainLine.size());
    }
    return flags;
}

QObject *loader()
{
    return programtest::contextObject("Vyx5Loader");
}

QObject *settings()
{
    return programtest::contextObject("Settings");
}

QObject *users()
{
    return programtest::contextObject("userModel");
}

bool checked()
{
    return settings()->property("settingsCheckedAtStartup").toBool();
}

// Taps the field, types `text` into it and ends with the keyboard's enter,
// which accepts a dialog's only field or its last one.
bool type(const QString &field, const QString &text)
{
    if (!programtest::tap(field))
        return false;
    programtest::type(text);
    QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
    return true;
}

void setCompany(bool valid)
{
    for (const char *key : {"companyName", "companyStreet", "companyZip", "companyLocation", "companyPhone"})
        settings()->setProperty(key, valid ? "Werkstatt" : "");
}

// The start view opened again as on a new run with these settings: the
// chain decides anew.
void startAgain(bool region, bool terms, bool stay, bool company)
{
    settings()->setProperty("regionDataSetByUser", region);
    settings()->setProperty("termsAndConditionsAgreed", terms);
    users()->setProperty("StayLoggedIn", stay);
    setCompany(company);
    settings()->setProperty("settingsCheckedAtStartup", false);
    loader()->setProperty("source", "/qml/Views/Preferences/Vyx5Preferences.qml");
    vyx::test::LogCapture::clear();
    loader()->setProperty("source", kStartPage);
}

using programtest::screenshot;

// One step of a walk through the chain: the dialog that must be open and
// the button of it to tap.
struct Step
{
    QString dialog;
    QString button;
};

const QString accept = "dialogAcceptButton";
const QString reject = "dialogCancelButton";

// Taps through `steps`; the chain's log names each dialog as it opens.
void walk(const QList<Step> &steps)
{
    for (const Step &step : steps) {
        QTRY_VERIFY2(isOpen(step.dialog), qPrintable(step.dialog));
        screenshot(stage() + "-" + step.dialog);
        QVERIFY2(!checked(), qPrintable(step.dialog));
        QVERIFY(programtest::tap(step.button, step.dialog));
    }
}

class TestStartupStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void chainPerState_data();
    void chainPerState();
    void menuInertUntilDone();
    void passwordLogin();
    void userFromInformationBar();
    void serviceLogin_data();
    void serviceLogin();
    void homeButton();
    void testsCheckTheDevice_data();
    void testsCheckTheDevice();
    void usersPageKeepsWhatWasTyped_data();
    void usersPageKeepsWhatWasTyped();
    void userPasswordByEnter();
    void companyPageMarksWhatIsMissing();
};

// A run of its own after "states" (the longest run): saves that the card
// refuses.
class TestRefusedSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void refusedSaveIsSaid();
};

void TestStartupStates::chainPerState_data()
{
    QTest::addColumn<bool>("region");
    QTest::addColumn<bool>("terms");
    QTest::addColumn<bool>("stay");
    QTest::addColumn<bool>("company");
    QTest::addColumn<QStringList>("dialogs");

    const QStringList all{"regionDialog", "termsAndConditionsDialog", "orderProcessingContractDialog",
                          "userLoginDialog", "companyDataDialog"};
    QTest::newRow("new settings") << false << false << false << false << all;
    QTest::newRow("region set") << true << false << false << false << QStringList(all.mid(1));
    QTest::newRow("terms agreed") << true << true << false << false
                                  << QStringList{"userLoginDialog", "companyDataDialog"};
    QTest::newRow("logged in") << true << true << true << false << QStringList{"companyDataDialog"};
    QTest::newRow("company data") << true << true << true << true << QStringList();
    QTest::newRow("only the region") << false << true << true << true << QStringList{"regionDialog"};
}

// Each dialog accepted (the region refused, which continues; the company
// notice put off): the chain logs the due dialogs in order and ends checked.
void TestStartupStates::chainPerState()
{
    QFETCH(bool, region);
    QFETCH(bool, terms);
    QFETCH(bool, stay);
    QFETCH(bool, company);
    QFETCH(QStringList, dialogs);

    startAgain(region, terms, stay, company);
    QList<Step> steps;
    for (const QString &dialog : dialogs) {
        const QString objectName = dialog == "termsAndConditionsDialog"        ? "termsDialog"
                                   : dialog == "orderProcessingContractDialog" ? "contractDialog"
                                   : dialog == "companyDataDialog"             ? "companyNotice"
                                                                               : dialog;
        const bool refuse = dialog == "regionDialog" || dialog == "companyDataDialog";
        steps << Step{objectName, refuse ? reject : accept};
    }
    walk(steps);
    QTRY_VERIFY(checked());
    QCOMPARE(chainLog(), dialogs);
    QCOMPARE(page(), kStartPage);
    QCOMPARE(settings()->property("regionDataSetByUser").toBool(), region);
    QVERIFY(settings()->property("termsAndConditionsAgreed").toBool());
}

// Neither menu nor bar buttons act while a start-up dialog is due.
void TestStartupStates::menuInertUntilDone()
{
    startAgain(true, true, true, false);
    QTRY_VERIFY(isOpen("companyNotice"));
    // The modal dialog takes the touch.
    QVERIFY(programtest::tap("preferencesButton"));
    QVERIFY(programtest::tap("navInfo"));
    QTest::qWait(200);
    QVERIFY(!isOpen("menuHelp"));
    QCOMPARE(page(), kStartPage);
    QVERIFY(programtest::tap(reject, "companyNotice"));
    QTRY_VERIFY(checked());
    QVERIFY(programtest::tap("preferencesButton"));
    QTRY_COMPARE(page(), QString("/qml/Views/Preferences/Vyx5Preferences.qml"));
    loader()->setProperty("source", kStartPage);
    QVERIFY(programtest::tap("navInfo"));
    QTRY_VERIFY(isOpen("menuHelp"));
    screenshot("menuHelp");
    QVERIFY(programtest::tap(accept, "menuHelp"));
}

// A user with a password: a wrong one keeps the login open, the right one
// logs the user in.
void TestStartupStates::passwordLogin()
{
    bool ok = false;
    QMetaObject::invokeMethod(users(), "alterUser", Q_RETURN_ARG(bool, ok), Q_ARG(int, 1), Q_ARG(QString, "Meister"));
    QVERIFY(ok);
    QMetaObject::invokeMethod(users(), "setUserPassword", Q_RETURN_ARG(bool, ok), Q_ARG(int, 1),
                              Q_ARG(QString, "geheim"), Q_ARG(QString, "geheim"));
    QVERIFY(ok);
    users()->setProperty("SelectedUserId", 1);
    startAgain(true, true, false, true);
    QTRY_VERIFY(isOpen("userLoginDialog"));
    QTRY_VERIFY(isOpen("passwordField"));
    QVERIFY(!isOpen("stayLoggedInBox"));
    // With the keyboard up the dialog stands above it, its title on the screen.
    QVERIFY(programtest::tap("passwordField"));
    QTRY_VERIFY(QGuiApplication::inputMethod()->isVisible());
    QTRY_VERIFY(programtest::keyboardSettled());
    QObject *login = programtest::findObject("userLoginDialog");
    QTRY_COMPARE(login->property("y").toReal(), 0.0);
    QVERIFY(login->property("y").toReal() + login->property("height").toReal()
            <= QGuiApplication::inputMethod()->keyboardRectangle().y());
    QVERIFY(type("passwordField", "falsch"));
    QTRY_VERIFY(isOpen("userLoginDialog"));
    screenshot("wrong-password");
    QVERIFY(!checked());
    QObject *field = programtest::findObject("passwordField");
    field->setProperty("text", "");
    QVERIFY(type("passwordField", "geheim"));
    QTRY_VERIFY(checked());
    QCOMPARE(users()->property("CurrentUserName").toString(), QString("Meister"));
    QTRY_COMPARE(QQmlProperty::read(programtest::findObject("currentUserText"), "text").toString(),
                 QString("Meister"));
    QCOMPARE(chainLog(), QStringList{"userLoginDialog"});
}

// After the checks the user's name in the bar offers the login, with cancel.
void TestStartupStates::userFromInformationBar()
{
    QVERIFY(checked());
    QVERIFY(programtest::tap("currentUserText"));
    QTRY_VERIFY(isOpen("userLoginDialog"));
    screenshot("userFromBar");
    QVERIFY(programtest::tap(reject, "userLoginDialog"));
    QTRY_VERIFY(!isOpen("userLoginDialog"));
    QCOMPARE(users()->property("CurrentUserName").toString(), QString("Meister"));
}

void TestStartupStates::serviceLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("level");

    const QString today = PwHashCalculator::dailyServiceCode("1234");
    QTest::newRow("service password") << "kre7" << QString() << 1;
    QTest::newRow("code of the day") << today << QString() << 2;
    QTest::newRow("code of another device") << PwHashCalculator::dailyServiceCode("1235") << QString() << 0;
    QTest::newRow("wrong text") << "kre8" << QString() << 0;
    QTest::newRow("service stick") << QString() << "VYXV_LOGIN_SERVICE_MENU" << 1;
    QTest::newRow("adjustment stick") << QString() << "VYXV_LOGIN_JUSTAGE_MENU" << 2;
}

// Preferences, "Servicemenü": a marker on the stick logs in at once, else
// the password decides; the level names the menu and its entries.
void TestStartupStates::serviceLogin()
{
    QFETCH(QString, password);
    QFETCH(QString, marker);
    QFETCH(int, level);

    const QString markerFile = qEnvironmentVariable("VYX_ROOT") + "/mnt/usb/" + marker;
    if (!marker.isEmpty()) {
        QVERIFY(QDir().mkpath(qEnvironmentVariable("VYX_ROOT") + "/mnt/usb"));
        QFile file(markerFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    loader()->setProperty("serviceMenuLogInLevel", 0);
    loader()->setProperty("source", "/qml/Views/Preferences/Vyx5Preferences.qml");
    QVERIFY(programtest::tap("servicePreferencesEntry"));
    QTRY_COMPARE(page(), QString("/qml/Views/Preferences/ServicePreferences.qml"));
    if (level == 1 && marker.isEmpty()) {
        // The first tap opens the keyboard, whose bar carries the ">".
        QVERIFY(programtest::tap("servicePasswordField"));
        QTRY_VERIFY(QGuiApplication::inputMethod()->isVisible());
        QCOMPARE(programtest::text("keyboardFieldName"), QString("Passwort"));
        programtest::type(password);
        QTRY_VERIFY(programtest::keyboardSettled());
        screenshot("service-password-keyboard");
        QVERIFY(programtest::tap("keyboardGoOn"));
    } else if (marker.isEmpty()) {
        QVERIFY(type("servicePasswordField", password));
    }
    screenshot("service-" + QString::number(level) + (marker.isEmpty() ? "" : "-stick"));
    if (level == 0) {
        QTRY_VERIFY(isOpen("invalidPasswordDialog"));
        QCOMPARE(QQmlProperty::read(programtest::findObject("invalidPasswordDialog"), "text").toString(),
                 QString("Ungültiges Passwort eingegeben."));
        QVERIFY(programtest::tap(accept, "invalidPasswordDialog"));
    }
    QTRY_COMPARE(loader()->property("serviceMenuLogInLevel").toInt(), level);
    QCOMPARE(isShown("resetTermsEntry"), level > 0);
    QCOMPARE(isShown("navContinue"), level == 0);
    QCOMPARE(isShown("serviceUpdateEntry"), level == 2);
    QCOMPARE(QQmlProperty::read(programtest::findObject("locationBar"), "label").toString(),
             level == 2 ? QString("Justage-Menü") : QString("Servicemenü"));
    QFile::remove(markerFile);
}

// Home from a documented test: the session is reset, the camera stopped,
// the start view shown.
void TestStartupStates::homeButton()
{
    QObject *session = programtest::contextObject("Session");
    loader()->setProperty("source", kStartPage);
    QVERIFY(programtest::tap("documentedTestButton"));
    QVERIFY(programtest::tap(accept, "niveauWarning"));
    QTRY_COMPARE(page(), QString("/qml/Views/Measurement/Vyx5DocumentedTest.qml"));
    session->setProperty("carMaker", "Testmarke");
    QVERIFY(programtest::tap("homeButton"));
    QTRY_COMPARE(page(), kStartPage);
    QCOMPARE(session->property("carMaker").toString(), QString());
    QTRY_VERIFY(received("33/4"));
}

void TestStartupStates::testsCheckTheDevice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("testPage");
    QTest::addColumn<int>("sessionType");
    QTest::newRow("documented test") << "documentedTestButton" << "/qml/Views/Measurement/Vyx5DocumentedTest.qml" << 2;
    QTest::newRow("quick test") << "quickTestButton" << "/qml/Views/Measurement/Vyx5CarSelection.qml" << 1;
}

// Either test first warns that the level sensor is off, then waits while the
// inclinometer reports a fault, saying so, and starts once it is OK.
void TestStartupStates::testsCheckTheDevice()
{
    QFETCH(QString, button);
    QFETCH(QString, testPage);
    QFETCH(int, sessionType);

    loader()->setProperty("source", kStartPage);
    QVERIFY(programtest::ctl({"incl", "status=2"}));
    // The start view asks for the status every second.
    QObject *inclinometer = programtest::contextObject("InclinometerService");
    QTRY_VERIFY(inclinometer->property("statusText").toString().endsWith("(Fehlercode: 2)"));
    QVERIFY(programtest::tap(button));
    QTRY_VERIFY(isOpen("niveauWarning"));
    QCOMPARE(programtest::findObject("niveauWarning")->property("text").toString(),
             QString("Niveausensor ist ausgeschaltet. Die Messergebnisse können außerhalb der Toleranzen liegen."));
    QVERIFY(programtest::tap(accept, "niveauWarning"));
    QTRY_VERIFY(isOpen("inclinometerErrorDialog"));
    QObject *error = programtest::findObject("inclinometerErrorDialog");
    QCOMPARE(error->property("title").toString(), QString("Fehlerhafter Niveausensor"));
    QVERIFY(error->property("text").toString().endsWith("(Fehlercode: 2)"));
    screenshot("inclinometer-" + button);
    QCOMPARE(page(), kStartPage);
    QVERIFY(programtest::ctl({"incl", "status=1"}));
    QTRY_COMPARE(page(), testPage);
    QCOMPARE(programtest::contextObject("Session")->property("sessionType").toInt(), sessionType);
    QVERIFY(programtest::tap("homeButton"));
    QTRY_COMPARE(page(), kStartPage);
}

void TestStartupStates::usersPageKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("back") << "navCancel";
    QTest::newRow("home") << "homeButton";
}

// The users page has no accept: a new name or a rename typed without the
// keyboard's enter is kept however the page is left.
void TestStartupStates::usersPageKeepsWhatWasTyped()
{
    QFETCH(QString, leave);
    const auto names = [] {
        auto *model = qobject_cast<QAbstractItemModel *>(users());
        QStringList all;
        for (int row = 0; row < model->rowCount(); ++row)
            all << model->data(model->index(row, 0)).toString();
        return all;
    };
    const QString renamed = leave + "Neu";
    const QString added = leave + "Plus";
    bool ok = false;
    QMetaObject::invokeMethod(users(), "alterUser", Q_RETURN_ARG(bool, ok), Q_ARG(int, 1), Q_ARG(QString, "Meister"));
    loader()->setProperty("source", "/qml/Views/Preferences/Vyx5Preferences.qml");
    loader()->setProperty("source", "/qml/Views/Preferences/UserPreferences.qml");
    QVERIFY(programtest::tap("userName1"));
    QTest::keySequence(programtest::mainWindow(), QKeySequence::SelectAll);
    programtest::type(renamed);
    QVERIFY(programtest::tap("newUserName"));
    programtest::type(added);
    QVERIFY(programtest::hideKeyboard());
    QVERIFY(programtest::tap(leave));
    QTRY_VERIFY(page() != QString("/qml/Views/Preferences/UserPreferences.qml"));
    QCOMPARE(names().mid(1, 2).join(','), renamed + ',' + added);
    // A removed row stays removed when the page goes. The users that cannot
    // be removed (the default, the one logged in) show the button greyed, so
    // that every row's password button stands in the same place.
    loader()->setProperty("source", "/qml/Views/Preferences/UserPreferences.qml");
    QTRY_VERIFY(isShown("removeUser2"));
    for (int row = 0; row < 3; ++row) {
        const QString id = QString::number(row);
        QCOMPARE(programtest::itemProperty("removeUser" + id, "enabled").toBool(),
                 row > 0 && row != users()->property("CurrentUserId").toInt());
        QCOMPARE(programtest::itemProperty("userPassword" + id, "x"), programtest::itemProperty("userPassword0", "x"));
    }
    QVERIFY(programtest::tap("removeUser2"));
    QVERIFY(programtest::tap(leave));
    QTRY_VERIFY(page() != QString("/qml/Views/Preferences/UserPreferences.qml"));
    QCOMPARE(names().mid(1).join(','), renamed);
}

// The password dialog goes from field to field with the keyboard's enter and
// accepts in the last: set a password, then change it.
void TestStartupStates::userPasswordByEnter()
{
    const int id = users()->property("UserCount").toInt();
    const auto hasPassword = [id](const QString &password) {
        bool ok = false;
        QMetaObject::invokeMethod(users(), "verifyUserPassword", Q_RETURN_ARG(bool, ok), Q_ARG(int, id),
                                  Q_ARG(QString, password));
        return ok;
    };
    bool ok = false;
    QMetaObject::invokeMethod(users(), "alterUser", Q_RETURN_ARG(bool, ok), Q_ARG(int, id), Q_ARG(QString, "Geselle"));
    QVERIFY(ok);
    loader()->setProperty("source", "/qml/Views/Preferences/UserPreferences.qml");
    // Without a password there is none to remove.
    const QString removePassword = "removePassword" + QString::number(id);
    QTRY_VERIFY(programtest::item(removePassword));
    QVERIFY(!programtest::item(removePassword)->isEnabled());
    for (const QStringList &typed : {QStringList{"neu1", "neu1"}, QStringList{"neu1", "neu2", "neu2"}}) {
        QVERIFY(programtest::tap("userPassword" + QString::number(id)));
        QTRY_VERIFY(isOpen("passwordDialog"));
        QVERIFY(programtest::tap(typed.size() == 3 ? "oldPasswordField" : "newPasswordField"));
        for (const QString &text : typed) {
            programtest::type(text);
            QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
        }
        QTRY_VERIFY(!isOpen("passwordDialog"));
        QVERIFY(!isOpen("passwordFailedDialog"));
        QVERIFY(hasPassword(typed.last()));
        QTRY_VERIFY(programtest::item(removePassword)->isEnabled());
    }
    // A refused change says what to check.
    const QList<std::pair<QStringList, QString>> refused{
            {{"falsch", "neu3", "neu3"}, "Das alte Passwort ist falsch."},
            {{"neu2", "neu3", "neu4"}, "Das neue Passwort ist leer oder die Wiederholung stimmt nicht überein."}};
    for (const auto &[typed, reason] : refused) {
        QVERIFY(programtest::tap("userPassword" + QString::number(id)));
        QTRY_VERIFY(isOpen("passwordDialog"));
        QVERIFY(programtest::tap("oldPasswordField"));
        for (const QString &text : typed) {
            programtest::type(text);
            QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
        }
        QTRY_VERIFY(isOpen("passwordFailedDialog"));
        QCOMPARE(programtest::findObject("passwordFailedDialog")->property("text").toString(),
                 "Das Passwort wurde nicht geändert.\n\n" + reason);
        QVERIFY(programtest::tap(accept, "passwordFailedDialog"));
        QTRY_VERIFY(!isOpen("passwordFailedDialog"));
        QVERIFY(hasPassword("neu2"));
    }
    // Removed with the old one: greyed again.
    QVERIFY(programtest::tap(removePassword));
    QTRY_VERIFY(isOpen("passwordDialog"));
    QVERIFY(type("oldPasswordField", "neu2"));
    QTRY_VERIFY(!isOpen("passwordDialog"));
    QVERIFY(!isOpen("passwordFailedDialog"));
    QTRY_VERIFY(!programtest::item(removePassword)->isEnabled());
    QMetaObject::invokeMethod(users(), "removeUser", Q_RETURN_ARG(bool, ok), Q_ARG(int, id));
}

// A change of the users or the region that the card refuses: the main view
// says so, the password dialog does not blame the old password, the page
// shows the stored users and passwords, and the device does not restart.
void TestRefusedSave::refusedSaveIsSaid()
{
    const int id = users()->property("UserCount").toInt();
    const auto call = [](const char *method, QGenericArgument a, QGenericArgument b = {}, QGenericArgument c = {},
                         QGenericArgument d = {}) {
        bool ok = false;
        QMetaObject::invokeMethod(users(), method, Q_RETURN_ARG(bool, ok), a, b, c, d);
        return ok;
    };
    QVERIFY(call("alterUser", Q_ARG(int, id), Q_ARG(QString, "Azubi")));
    QVERIFY(call("setUserPassword", Q_ARG(int, id), Q_ARG(QString, "alt1"), Q_ARG(QString, "alt1")));
    const QByteArray stored = QByteArray::fromStdString(vyx::test::readFile(programtest::settingsFile().toStdString()));
    QVERIFY(stored.size() > 512);
    const auto saidOnce = [] {
        QTRY_VERIFY(isOpen("saveFailedDialog"));
        QCOMPARE(programtest::findObject("saveFailedDialog")->property("text").toString(),
                 QString("Die Einstellungen konnten nicht gespeichert werden."));
        QVERIFY(programtest::tap(accept, "saveFailedDialog"));
        QTRY_VERIFY(!isOpen("saveFailedDialog"));
    };
    loader()->setProperty("source", "/qml/Views/Preferences/UserPreferences.qml");

    QVERIFY(programtest::tap("userPassword" + QString::number(id)));
    QTRY_VERIFY(isOpen("passwordDialog"));
    QVERIFY(type("oldPasswordField", "alt1"));
    programtest::type("neu1");
    QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
    programtest::type("neu1");
    {
        vyx::test::FileSizeLimit limit(512);
        QVERIFY(limit.ok());
        QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
    }
    QTRY_VERIFY(!isOpen("passwordDialog"));
    saidOnce();
    QVERIFY(!isOpen("passwordFailedDialog"));
    QVERIFY(call("verifyUserPassword", Q_ARG(int, id), Q_ARG(QString, "alt1")));

    // The name stays typed, and leaving its field tries again: the card
    // stays full until the field is emptied.
    const int count = users()->property("UserCount").toInt();
    QVERIFY(programtest::tap("newUserName"));
    programtest::type("Lehrling");
    {
        vyx::test::FileSizeLimit limit(512);
        QVERIFY(limit.ok());
        QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
        saidOnce();
        QCOMPARE(users()->property("UserCount").toInt(), count);
        QVERIFY(!programtest::item("userName" + QString::number(count)));
        QCOMPARE(programtest::itemProperty("newUserName", "text").toString(), QString("Lehrling"));
        programtest::item("newUserName")->setProperty("text", QString());
    }
    QCOMPARE(QByteArray::fromStdString(vyx::test::readFile(programtest::settingsFile().toStdString())), stored);

    QVERIFY(programtest::hideKeyboard());
    QVERIFY(call("removeUser", Q_ARG(int, id)));

    // The region page restarts the device only once the region is stored.
    const QString locale = settings()->property("locale").toString();
    loader()->setProperty("source", "/qml/Views/Preferences/RegionPreferences.qml");
    QVERIFY(programtest::tap("navAccept"));
    QTRY_VERIFY(isOpen("restartQuestion"));
    {
        vyx::test::FileSizeLimit limit(512);
        QVERIFY(limit.ok());
        QVERIFY(programtest::tap(accept, "restartQuestion"));
    }
    saidOnce();
    QCOMPARE(settings()->property("locale").toString(), locale);
    // A message sent after it has arrived: a restart would have come first.
    const int brightness = programtest::simulatorLogCount("in 32/2");
    QMetaObject::invokeMethod(programtest::contextObject("SystemControl"), "setDisplayBrightness", Q_ARG(uchar, 55));
    QTRY_VERIFY(programtest::simulatorLogCount("in 32/2") > brightness);
    QVERIFY(!received("49/7"));
}

// The company page marks the empty fields the documented test needs, and
// only those; typing clears the mark, and no field moves (the next tap must
// land where the user sees the field).
void TestStartupStates::companyPageMarksWhatIsMissing()
{
    setCompany(false);
    settings()->setProperty("companyName", "Werkstatt");
    loader()->setProperty("source", "/qml/Views/Preferences/CompanyPreferences.qml");
    QTRY_VERIFY(isShown("companyStreetField"));
    const QStringList marked{"companyStreet", "companyZip", "companyLocation", "companyPhone"};
    for (const char *key : {"companyName", "companyStreet", "companyZip", "companyLocation", "companyPhone",
                            "companyFax", "companyEmail", "companyWebsite"}) {
        const QString name = QString(key) + "Field";
        QCOMPARE(programtest::itemProperty(name, "marked").toBool(), marked.contains(key));
        QCOMPARE(programtest::text(name + "Hint"), marked.contains(key) ? QString("Bitte eingeben.") : QString());
    }
    screenshot("company-missing");
    const QStringList below{"companyZipField", "companyLocationField"};
    QList<qreal> places;
    for (const QString &name : below)
        places << programtest::itemProperty(name, "y").toReal();
    QVERIFY(programtest::tap("companyStreetFieldInput"));
    programtest::type("Hauptstr. 1");
    QVERIFY(!programtest::itemProperty("companyStreetField", "marked").toBool());
    for (int i = 0; i < below.size(); ++i)
        QCOMPARE(programtest::itemProperty(below[i], "y").toReal(), places[i]);
    screenshot("company-typed");
    QVERIFY(programtest::hideKeyboard());
    QVERIFY(programtest::tap("navAccept"));
    QTRY_COMPARE(settings()->property("companyStreet").toString(), QString("Hauptstr. 1"));
    setCompany(true);
}

class TestSilentStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void chainAfterThreeSeconds();
    void refusedRegionIsAskedAgain();
    void noCodeBeforeTheDeviceId();
    void documentedTestNeedsCompanyData();
};

// Without answers the start view waits 3 s, its menu and quit button inert,
// then goes on with what it has: the id reads "0" until reported, so the
// first dialog due is the region.
void TestSilentStart::chainAfterThreeSeconds()
{
    QElapsedTimer clock;
    clock.start();
    // No dialog covers the menu yet: the page itself keeps it inert.
    QVERIFY(programtest::tap("preferencesButton"));
    QVERIFY(programtest::tap("navQuit"));
    QTest::qWait(1000);
    QCOMPARE(page(), kStartPage);
    QVERIFY(!isOpen("quitQuestion"));
    QVERIFY(chainLog().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!chainLog().isEmpty(), 8000);
    QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(chainLog(), QStringList{"regionDialog"});
    QTRY_VERIFY(isOpen("regionDialog"));
}

// A region the card refuses is said and asked again; the device does not
// restart into a language it has not stored.
void TestSilentStart::refusedRegionIsAskedAgain()
{
    {
        vyx::test::FileSizeLimit limit(1);
        QVERIFY(limit.ok());
        QVERIFY(programtest::tap(accept, "regionDialog"));
        QTRY_VERIFY(isOpen("saveFailedDialog"));
    }
    QTRY_COMPARE(chainLog(), (QStringList{"regionDialog", "regionDialog"}));
    QVERIFY(isOpen("regionDialog"));
    QVERIFY(!settings()->property("regionDataSetByUser").toBool());
    QVERIFY(programtest::tap(accept, "saveFailedDialog"));
    QTRY_VERIFY(!isOpen("saveFailedDialog"));
}

// The id reads "0" while none was reported: the day's code for device 0
// opens nothing.
void TestSilentStart::noCodeBeforeTheDeviceId()
{
    walk({{"regionDialog", reject}, {"termsDialog", accept}, {"contractDialog", accept},
          {"userLoginDialog", accept}, {"companyNotice", reject}});
    QTRY_VERIFY(checked());
    loader()->setProperty("source", "/qml/Views/Preferences/ServicePreferences.qml");
    QVERIFY(type("servicePasswordField", PwHashCalculator::dailyServiceCode("0")));
    QTRY_VERIFY(isOpen("invalidPasswordDialog"));
    QCOMPARE(loader()->property("serviceMenuLogInLevel").toInt(), 0);
}

// Without complete company data the documented test does not start, and the
// notice says so; "Später" stays on the start view.
void TestSilentStart::documentedTestNeedsCompanyData()
{
    QVERIFY(programtest::ctl({"incl", "status=1"}));
    loader()->setProperty("source", kStartPage);
    QTRY_VERIFY(programtest::tap("documentedTestButton"));
    QTRY_VERIFY(isOpen("niveauWarning") || isOpen("companyNotice"));
    if (isOpen("niveauWarning"))
        QVERIFY(programtest::tap(accept, "niveauWarning"));
    QTRY_VERIFY(isOpen("companyNotice"));
    screenshot("silent-companyNotice");
    QCOMPARE(programtest::findObject("companyNotice")->property("text").toString(),
             QString("Die Firmendaten sind unvollständig. Sie werden auf den Reporten gedruckt. "
                     "Der dokumentierte Test braucht vollständige Firmendaten."));
    QVERIFY(programtest::tap(reject, "companyNotice"));
    QTRY_VERIFY(!isOpen("companyNotice"));
    QCOMPARE(page(), kStartPage);
}

class TestUpdateTerms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void termsAgainAfterUpdate();
};

// Agreed terms are due again after an update; refusing them switches off.
void TestUpdateTerms::termsAgainAfterUpdate()
{
    startAgain(true, true, true, true);
    walk({{"updateResultDialog", accept}, {"termsDialog", reject}});
    QTest::qWait(300);
    QCOMPARE(chainLog(), (QStringList{"updateResultDialog", "termsAndConditionsDialog"}));
    QVERIFY(!checked());
}

class TestFreshRegion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void idHardwareAndRegion();
};

// A new device: its id and hardware version, then the region, which
// restarts the device and ends the chain.
void TestFreshRegion::idHardwareAndRegion()
{
    QTRY_VERIFY(isOpen("deviceIdDialog"));
    screenshot("fresh-deviceId");
    QVERIFY(programtest::tap("deviceIdField"));
    QTRY_VERIFY(QGuiApplication::inputMethod()->isVisible());
    QCOMPARE(programtest::text("deviceIdFieldHint"), QString("0 bis 32767"));
    // Out of range or empty: OK stays offered, the field says why in red and
    // neither OK nor Return accepts.
    const QColor red("#C62828");
    QVERIFY(type("deviceIdField", "99999"));
    QCOMPARE(programtest::text("deviceIdFieldHint"), QString("Außerhalb des Bereichs: 0 bis 32767"));
    QCOMPARE(programtest::itemProperty("deviceIdFieldHint", "color").value<QColor>(), red);
    screenshot("fresh-deviceId-out-of-range");
    QVERIFY(programtest::tap(accept, "deviceIdDialog"));
    // Once refused, an empty field is asked for.
    programtest::item("deviceIdField")->setProperty("text", QString());
    QCOMPARE(programtest::text("deviceIdFieldHint"), QString("Bitte eingeben: 0 bis 32767"));
    QCOMPARE(programtest::itemProperty("deviceIdFieldHint", "color").value<QColor>(), red);
    QVERIFY(programtest::tap(accept, "deviceIdDialog"));
    QTest::qWait(200);
    QVERIFY(isOpen("deviceIdDialog"));
    QVERIFY(!isOpen("hardwareVersionDialog"));
    QVERIFY(type("deviceIdField", "4711"));
    QTRY_VERIFY(isOpen("hardwareVersionDialog"));
    // Return leads from the first field to the second, and accepts there.
    QVERIFY(type("hardwareMajorField", "2"));
    QTRY_VERIFY(programtest::item("hardwareMinorField")->hasActiveFocus());
    // 0 is a version like any other (the first entry of a field).
    programtest::type("0");
    screenshot("fresh-hardwareVersion");
    QTest::keyClick(programtest::mainWindow(), Qt::Key_Return);
    QTRY_VERIFY(isOpen("regionDialog"));
    QTRY_VERIFY(programtest::receivedMessages().contains("in 32/17 4 02000000"));
    screenshot("fresh-region");
    // Country names sorted as the language sorts them; the code is stored.
    QQuickItem *country = programtest::item("countryBox");
    QCOMPARE(country->property("currentText").toString(), QString("Deutschland"));
    QStringList names;
    for (int row = 0; row < country->property("count").toInt(); ++row) {
        QString name;
        QMetaObject::invokeMethod(country, "textAt", Q_RETURN_ARG(QString, name), Q_ARG(int, row));
        names << name;
    }
    QCOMPARE(names, (QStringList{"Dänemark", "Deutschland", "Finnland", "Frankreich", "Italien", "Niederlande",
                                 "Norwegen", "Polen", "Portugal", "Rumänien", "Schweden", "Spanien", "Tschechien",
                                 "Türkei", "Ungarn", "Vereinigte Staaten", "Vereinigtes Königreich"}));
    country->setProperty("currentIndex", names.indexOf("Frankreich"));
    QVERIFY(programtest::tap(accept, "regionDialog"));
    QTRY_VERIFY(received("32/6"));
    QCOMPARE(settings()->property("country").toString(), QString("FR"));
    QCOMPARE(chainLog(), (QStringList{"deviceIdDialog", "hardwareVersionDialog", "regionDialog"}));
}

class TestFreshRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void restOfTheChain();
    void documentedTest();
};

// After the restart the id is known and the region set: the legal texts,
// the login and the company notice, which leads to the company page.
void TestFreshRestart::restOfTheChain()
{
    walk({{"termsDialog", accept}, {"contractDialog", accept}, {"userLoginDialog", accept}});
    QTRY_VERIFY(isOpen("companyNotice"));
    screenshot("fresh-companyNotice");
    QVERIFY(programtest::tap(accept, "companyNotice"));
    QTRY_COMPARE(page(), QString("/qml/Views/Preferences/CompanyPreferences.qml"));
    QVERIFY(checked());
    QCOMPARE(chainLog(), (QStringList{"termsAndConditionsDialog", "orderProcessingContractDialog",
                                      "userLoginDialog", "companyDataDialog"}));
    QCOMPARE(programtest::contextObject("SystemControl")->property("DeviceId").toString(), QString("4711"));
    for (const char *field : {"companyName", "companyStreet", "companyZip", "companyLocation", "companyPhone"})
        QVERIFY(type(QString(field) + "Field", "W1"));
    screenshot("fresh-company");
    QVERIFY(programtest::tap("navAccept"));
    QTRY_COMPARE(page(), kStartPage);
}

void TestFreshRestart::documentedTest()
{
    screenshot("fresh-start");
    QVERIFY(programtest::tap("documentedTestButton"));
    QTRY_VERIFY(isOpen("niveauWarning"));
    screenshot("fresh-niveauWarning");
    QVERIFY(programtest::tap(accept, "niveauWarning"));
    // A new device's inclinometer is not calibrated yet: the test waits.
    QTRY_VERIFY(isOpen("inclinometerErrorDialog"));
    screenshot("fresh-inclinometer");
    QVERIFY(programtest::ctl({"incl", "status=1"}));
    QTRY_COMPARE(page(), QString("/qml/Views/Measurement/Vyx5DocumentedTest.qml"));
    QCOMPARE(programtest::contextObject("Session")->property("sessionType").toInt(), 2); // DocumentedSession
    screenshot("fresh-documented");
    QVERIFY(programtest::tap("carHistoryEntry"));
    QTRY_COMPARE(page(), QString("/qml/Views/History/Vyx5CarHistory.qml"));
    screenshot("fresh-carHistory");
}

// Runs the stage's checks in one run of the program; a stage that ends
// through the device (switched off or restarted) waits for the shut-down page.
template<typename Checks>
int runStage(int &argc, char **argv, programtest::Ending ending)
{
    return programtest::runChecksInProgram(argc, argv, ending, [] {
        Checks checks;
        return QTest::qExec(&checks);
    });
}

int runStage(int &argc, char **argv)
{
    using programtest::Ending;
    const QString name = stage();
    if (name == "states")
        return runStage<TestStartupStates>(argc, argv, Ending::ShutdownPage);
    if (name == "refused")
        return runStage<TestRefusedSave>(argc, argv, Ending::ShutdownPage);
    if (name == "silent")
        return runStage<TestSilentStart>(argc, argv, Ending::ShutdownPage);
    if (name == "update")
        return runStage<TestUpdateTerms>(argc, argv, Ending::Device);
    if (name == "fresh-region")
        return runStage<TestFreshRegion>(argc, argv, Ending::Device);
    if (name == "fresh-restart")
        return runStage<TestFreshRestart>(argc, argv, Ending::ShutdownPage);
    return 2;
}

struct Case
{
    QStringList devsimArguments;
    QList<QStringList> setup; // ctl commands before the first run
    QStringList stages;
};

Case caseNamed(const QString &name)
{
    const QStringList withUpdate{"--update", "--state", "4"};
    if (name == "silent")
        return {{"--state", "4"}, {}, {"silent"}};
    if (name == "update")
        return {withUpdate, {{"update", "result", "1"}}, {"update"}};
    if (name == "fresh")
        return {withUpdate, {{"update", "versions", "sw=1.0.0.0", "hw=0.0", "id=-1"}}, {"fresh-region", "fresh-restart"}};
    return {withUpdate, {{"incl", "status=1"}}, {"states", "refused"}};
}

} // namespace

int main(int argc, char **argv)
{
    if (!stage().isEmpty())
        return runStage(argc, argv);

    programtest::ProgramRoot program;
    if (!program.ready())
        return 2;
    const QString caseName = qEnvironmentVariable("VYX_STARTUP_CASE");
    const Case startCase = caseNamed(caseName);
    bool stagesPass = true;
    {
        programtest::DeviceProcesses device(program, startCase.devsimArguments);
        for (const QStringList &words : startCase.setup)
            stagesPass = programtest::ctl(words) && stagesPass;
        for (const QString &name : startCase.stages) {
            qputenv("VYX_STARTUP_STAGE", name.toLatin1());
            QProcess programRun;
            programRun.setProcessChannelMode(QProcess::ForwardedChannels);
            programRun.start(QString::fromLocal8Bit(argv[0]), QStringList());
            // No bound of our own: a run's length grows with the load beside
            // it; a hanging run is ended by its own limit or by CTest's.
            stagesPass = programRun.waitForFinished(-1) && programRun.exitStatus() == QProcess::NormalExit &&
                         programRun.exitCode() == 0 && stagesPass;
        }
    }

    QSettings stored(programtest::settingsFile(), QSettings::IniFormat);
    const bool regionStored = stored.value("region/regionDataSetByUser").toBool();
    return programtest::report({
        {stagesPass, "every run of the program passes"},
        {caseName != "update" || received("49/3"), "refusing the terms switches the device off (49,3)"},
        {caseName != "fresh" || received("32/6"), "the chosen region restarts the device (32,6)"},
        {caseName != "fresh" || regionStored, "the chosen region is stored in its group"},
    });
}

#include "test_startup_program.moc"
