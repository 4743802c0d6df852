// How the program ends when it is not closed through its views, each run of
// it this binary again (VYX_END_STAGE naming the run) on one device root:
//   change   user changes made through the user model, then the process is
//            killed (SIGKILL, as a power cut ends it): the settings file
//            already holds every change
//   choices  the start-up dialogs accepted as a new user meets them (the
//            region, then, as after the restart it asks for, the legal
//            texts and the login kept), then killed: the file holds each
//   plain   the program as the device starts it; SIGTERM and SIGINT end it
//           as closing its window does (normal exit, status 0)

#include "programrun.h"
#include "pwhashcalculator.h"
#include "vyx5main.h"

#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QSettings>
#include <QTest>

#include <signal.h>

#include <functional>
#include <memory>

namespace {

QString stage()
{
    return qEnvironmentVariable("VYX_END_STAGE");
}

// Written by the change stage once its changes are made.
QString changedMarker()
{
    return qEnvironmentVariable("VYX_ROOT") + "/changed";
}

// Written by the plain stage once the program has started.
QString startedMarker()
{
    return qEnvironmentVariable("VYX_ROOT") + "/started";
}

QObject *users()
{
    return programtest::contextObject("userModel");
}

QObject *settings()
{
    return programtest::contextObject("Settings");
}

// Marks the stage's changes made, then waits to be killed.
void waitForTheKill()
{
    QVERIFY(QFile(changedMarker()).open(QIODevice::WriteOnly));
    QTest::qWait(60000);
    QFAIL("the stage was not killed");
}

bool invoke(const char *method, int userId, const QString &text, const QString &second = QString())
{
    bool ok = false;
    if (second.isNull())
        QMetaObject::invokeMethod(users(), method, Q_RETURN_ARG(bool, ok), Q_ARG(int, userId), Q_ARG(QString, text));
    else
        QMetaObject::invokeMethod(users(), method, Q_RETURN_ARG(bool, ok), Q_ARG(int, userId), Q_ARG(QString, text),
                                  Q_ARG(QString, second));
    return ok;
}

} // namespace

// Two users added, one given a password, the other removed, the first
// selected; then the stage waits for its end.
class TestUserChanges : public QObject
{
    Q_OBJECT

private slots:
    void changeThenWait()
    {
        QVERIFY(invoke("alterUser", 1, "Azubi"));
        QVERIFY(invoke("alterUser", 2, "Meister"));
        QVERIFY(invoke("setUserPassword", 2, "geheim", "geheim"));
        bool removed = false;
        QMetaObject::invokeMethod(users(), "removeUser", Q_RETURN_ARG(bool, removed), Q_ARG(int, 1));
        QVERIFY(removed);
        users()->setProperty("SelectedUserId", 1);
        waitForTheKill();
    }
};

// The chain of a new device through its dialogs, the country France.
class TestStartupChoices : public QObject
{
    Q_OBJECT

private slots:
    void chooseThenWait()
    {
        using programtest::isOpen;
        using programtest::tap;
        const QString accept = "dialogAcceptButton";
        // Nobody answers the start-up requests: the chain starts after 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(isOpen("regionDialog"), 10000);
        QQuickItem *country = programtest::item("countryBox");
        QVERIFY(country);
        for (int row = 0; row < country->property("count").toInt(); ++row) {
            QString name;
            QMetaObject::invokeMethod(country, "textAt", Q_RETURN_ARG(QString, name), Q_ARG(int, row));
            if (name == "Frankreich")
                country->setProperty("currentIndex", row);
        }
        QVERIFY(tap(accept, "regionDialog"));
        // The device would restart now; the start view begins again instead.
        QTRY_VERIFY(!isOpen("regionDialog"));
        settings()->setProperty("settingsCheckedAtStartup", false);
        QObject *loader = programtest::contextObject("Vyx5Loader");
        loader->setProperty("source", "/qml/Views/Preferences/Vyx5Preferences.qml");
        loader->setProperty("source", "/qml/Views/Vyx5StartView.qml");
        QTRY_VERIFY(isOpen("termsDialog"));
        QVERIFY(tap(accept, "termsDialog"));
        QTRY_VERIFY(isOpen("contractDialog"));
        QVERIFY(tap(accept, "contractDialog"));
        QTRY_VERIFY(isOpen("userLoginDialog"));
        QVERIFY(tap("stayLoggedInBox", "userLoginDialog"));
        QVERIFY(tap(accept, "userLoginDialog"));
        QTRY_VERIFY(isOpen("companyNotice"));
        waitForTheKill();
    }
};

namespace {

// Runs this binary as `stageName`; the process, started.
std::unique_ptr<QProcess> startStage(const QString &stageName, char **argv)
{
    qputenv("VYX_END_STAGE", stageName.toLatin1());
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QString::fromLocal8Bit(argv[0]), QStringList());
    qunsetenv("VYX_END_STAGE");
    return process;
}

// The stage, killed once its changes are made: `stored` finds them in the file.
bool survivesAKill(const QString &stageName, char **argv, const std::function<bool(const QSettings &)> &stored)
{
    QFile::remove(changedMarker());
    const std::unique_ptr<QProcess> run = startStage(stageName, argv);
    if (!QTest::qWaitFor([] { return QFile::exists(changedMarker()); }, 60000))
        return false;
    ::kill(pid_t(run->processId()), SIGKILL);
    run->waitForFinished(10000);
    return stored(QSettings(programtest::settingsFile(), QSettings::IniFormat));
}

bool userChangesStored(const QSettings &stored)
{
    return stored.value("users/user/1/userName").toString() == "Meister"
        && stored.value("users/user/2/userName").toString().isEmpty()
        && stored.value("userPws/pw/1/userPw").toString() == PwHashCalculator::hash("geheim")
        && stored.value("userPws/pw/2/userPw").toString().isEmpty();
}

bool startupChoicesStored(const QSettings &stored)
{
    return stored.value("region/regionDataSetByUser").toBool() && stored.value("region/country").toString() == "FR"
        && stored.value("region/termsAndConditions").toBool()
        && stored.value("region/orderProcessingContract").toBool() && stored.value("users/stayLoggedIn").toBool();
}

// The plain program, sent `number` once it is up: it ends normally with 0.
bool signalEndsNormally(char **argv, int number)
{
    QFile::remove(startedMarker());
    const std::unique_ptr<QProcess> run = startStage("plain", argv);
    const bool up = QTest::qWaitFor([] { return QFile::exists(startedMarker()); }, 60000);
    ::kill(pid_t(run->processId()), number);
    const bool ended = run->waitForFinished(30000);
    return up && ended && run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (stage() == "change")
        return programtest::runChecksInProgram(argc, argv, programtest::Ending::Exit, [] {
            TestUserChanges checks;
            return QTest::qExec(&checks);
        });
    if (stage() == "choices")
        return programtest::runChecksInProgram(argc, argv, programtest::Ending::Exit, [] {
            TestStartupChoices checks;
            return QTest::qExec(&checks);
        });
    if (stage() == "plain") {
        programtest::keepRasteriserLoaded();
        qAddPreRoutine([] {
            programtest::whenStarted([] { QFile(startedMarker()).open(QIODevice::WriteOnly); });
        });
        return runVyx5Gui(argc, argv);
    }

    programtest::ProgramRoot program;
    if (!program.ready())
        return 2;
    qunsetenv("QUORIX_SOCKET");
    return programtest::report({
        {survivesAKill("choices", argv, startupChoicesStored),
         "accepted start-up choices are in the settings file before the program is killed"},
        {survivesAKill("change", argv, userChangesStored),
         "user changes are in the settings file before the program is killed"},
        {signalEndsNormally(argv, SIGTERM), "SIGTERM ends the program normally"},
        {signalEndsNormally(argv, SIGINT), "SIGINT ends the program normally"},
    });
}

#include "test_abrupt_end_program.moc"
