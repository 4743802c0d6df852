// Diagnostics archives in a private network: the archive script's outcomes
// (test scripts), the real archive script onto a stick, mails through test
// scripts and through the stand-ins to a real SMTP sink, the user's texts.

#include "diagnosticsmanager.h"
#include "logcapture.h"
#include "mailsink.h"
#include "mailworld.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using vyx::test::LogCapture;
using vyx::test::MailSink;
using vyx::test::MailWorld;

namespace {

// Runs diagnostics generations against a throw-away device tree and checks what they leave behind.
// The tests that run one build a Device, put an archive script at its device path, choose USB or
// mail, and take the result from the finished signal; then they compare the folders, the arguments
// recorded by the mail script and the log. The captured log is shared by the whole process, so
// init() empties it first. The network is entered here during static initialisation, before main,
// and initTestCase() reports a failure of it.
const std::string g_networkError = vyx::test::enterMailNetwork();

// Paths as the device sees them. They become host paths only through world.root, so they must
// never be handed to QFile or QDir directly.
const char *kDataFolder = "/mnt/sdcard/.vyx5";
const char *kStick = "/mnt/usb";
const char *kArchiveScript = "/etc/vyx5_createDiagnosticsArchive.sh";
// An archive of an earlier mail run, left in the data directory.
const QString kEarlier = QStringLiteral("Diagnostics_4711_2026_01_02_03_04_05.tar.gz");

// Starts with a blank line because it is appended to a cause. It must stay above kGeneral, which
// is built from it: globals in one file are initialised in order of definition.
const QString kNone = QStringLiteral("\n\nEs wurde keine Diagnosedatei generiert.");
const QString kGeneral = QStringLiteral("Fehler bei Erzeugung der Diagnosedatei.") + kNone;
const QString kUsbDone = QStringLiteral("Diagnosedatei erfolgreich erstellt und auf USB-Stick gespeichert.");
const QString kMailDone = QStringLiteral("Diagnosedatei erfolgreich erstellt und als E-Mail versendet.");

// A test archive script: writes "archive" as the archive, then `then`.
std::string archiveScript(const std::string &then)
{
    // $1 is the target folder and $2 the archive name without its ending. archiveScript("exit
    // 2\n") thus leaves a seven-byte archive and then fails, so a failing script still has a file
    // to clean up or ignore. printf adds no line end, which lets the copy be compared with exactly
    // "archive".
    return "printf archive > \"$1/$2.tar.gz\"\n" + then;
}

// A device with its data directory, a stick in, and the manager over the
// mail world's settings, system control and mail sender.
struct Device
{
    // A short scriptLimitMs lets a test see the time limit strike without waiting for the real
    // one.
    explicit Device(int scriptLimitMs = DiagnosticsManager::kScriptLimitMs)
        : manager(&world.settings, &world.systemControl, world.mail.get(), nullptr, scriptLimitMs)
    {
        world.root.write(std::string(kDataFolder) + "/log/vyx5.log", "log line\n");
        // Present so that the real archive script has something it must leave out.
        world.root.write(std::string(kDataFolder) + "/database/vyx5.sqlite", "history");
        world.root.mkdir(kStick);
        // A plain file plays the stick's device node. Removing it while the mount folder stays is
        // how a test gets result 4.
        world.root.write("/dev/sda1", "");
    }

    // One run; its result, -1 when it did not end.
    int run()
    {
        // The spy has to exist before the run starts. wait() counts only signals that arrive while
        // it waits, so this relies on the manager reporting from the event loop and not from
        // inside generateDiagnostics().
        QSignalSpy finished(&manager, &DiagnosticsManager::diagnosticsGenerationFinished);
        manager.generateDiagnostics();
        if (!finished.wait(60000))
            return -1;
        // The signal's first argument is the result code that getDiagnosticsResultMessage() turns
        // into text.
        return finished.first().first().toInt();
    }

    // Maps any device path to its host path, files such as /dev/sda1 included, not only folders.
    QString folder(const char *devicePath) const { return QString::fromStdString(world.root.file(devicePath)); }
    QStringList archivesIn(const char *devicePath) const
    {
        // Folders are listed too, because one test puts folders with archive names on the stick
        // and counts them afterwards. A path that does not exist gives an empty list.
        return QDir(folder(devicePath)).entryList({"Diagnostics_*"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // The one archive of this run there, else "".
    QString newArchiveIn(const char *devicePath) const
    {
        // Two new archives give "" just as none does, so a caller that checks the name also
        // notices a surplus one.
        QStringList archives = archivesIn(devicePath);
        archives.removeAll(kEarlier);
        return archives.size() == 1 ? archives.first() : QString();
    }

    // Must be declared before the manager, which keeps pointers into it: members are built in this
    // order and destroyed in reverse, so the manager goes first.
    MailWorld world;
    DiagnosticsManager manager;
};

// The archive names a run started now may take (the clock may turn a second).
QStringList namesFromNow(const QString &deviceId)
{
    // The clock is read once, so the three names are consecutive seconds. Started at 12:00:59,
    // they end in _12_00_59, _12_01_00 and _12_01_01. An empty device id leaves two underscores in
    // a row, as in Diagnostics__2026_...
    const QDateTime now = QDateTime::currentDateTime();
    QStringList names;
    for (int s = 0; s < 3; ++s)
        names << "Diagnostics_" + deviceId + now.addSecs(s).toString("_yyyy_MM_dd_hh_mm_ss") + ".tar.gz";
    return names;
}

// Lists the archive with the host's tar. If tar fails or cannot start, the list is empty, so a
// caller must also look for an entry that has to be there.
QStringList tarListing(const QString &archive)
{
    QProcess tar;
    tar.start("tar", {"-tzf", archive});
    tar.waitForFinished(20000);
    return QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A file that cannot be opened and an empty one both give an empty array. processEnded() uses this
// for a missing /proc entry; a test comparing contents must rule it out itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process that has ended: gone, or a zombie left to its new parent.
bool processEnded(const QByteArray &pid)
{
    // The pid was written by echo, so its line end has to go before it fits into a path. The state
    // letter follows the name in parentheses, as in "1234 (sleep) Z 1"; matching from the closing
    // parenthesis keeps a Z elsewhere in the line from counting.
    const QByteArray stat = readAll("/proc/" + pid.trimmed() + "/stat");
    return stat.isEmpty() || stat.contains(") Z ");
}

} // namespace

// Qt Test calls the private slots in the order declared. A slot ending in _data fills the table
// for the slot of the same name, which then runs once for each row.
class TestDiagnosticsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void scriptOutcomes_data();
    void scriptOutcomes();
    void realScriptToStick_data();
    void realScriptToStick();
    void invalidRecipientSendsNothing_data();
    void invalidRecipientSendsNothing();
    void mailResults_data();
    void mailResults();
    void mailResultsTheSenderNeverGives();
    void abortRunningMail();
    void mailThroughStandInsToServer();
    void messages_data();
    void messages();
};

void TestDiagnosticsManager::initTestCase()
{
    // A failure here makes Qt Test skip the remaining test functions, so no mail test runs outside
    // the private network.
    QVERIFY2(g_networkError.empty(), g_networkError.c_str());
}

void TestDiagnosticsManager::init()
{
    // Runs before each data row, so a log check sees only lines of its own row.
    LogCapture::clear();
}

void TestDiagnosticsManager::scriptOutcomes_data()
{
    QTest::addColumn<QString>("script"); // empty: no script
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure"); // the cause logged, empty: none

    const int limit = DiagnosticsManager::kScriptLimitMs;
    // The only row here that ends in a copy, hence the only one that expects a file on the stick.
    QTest::newRow("0 copies") << QString::fromStdString(archiveScript("exit 0\n")) << 0 << limit << 0 << kUsbDone
                              << QString();
    // Exit codes 1, 2 and 3 come through unchanged, and 7 shows that one without a meaning becomes
    // 13. The failure column stays empty: a script that ended by itself with an error code is not
    // logged as failed.
    for (int mode : {0, 1}) {
        const char *m = mode ? "mail" : "USB";
        const std::pair<int, int> codes[] = {{1, 1}, {2, 2}, {3, 3}, {7, 13}};
        for (const auto &[code, result] : codes) {
            QTest::addRow("%d gives %d, %s", code, result, m)
                    << QString::fromStdString(archiveScript("exit " + std::to_string(code) + "\n")) << mode << limit
                    << result << kGeneral << QString();
        }
    }
    // The script's own child too, whether the script hangs or has crashed:
    // a half-written archive is never used.
    const std::string child = "sleep 30 &\necho $! > \"$1/../sleep.pid\"\n";
    // The script waits for a child that sleeps 30 seconds, so the limit of 300 ms strikes first.
    // The child's pid goes to $1/../sleep.pid, one level above the data folder.
    QTest::newRow("hangs") << QString::fromStdString(archiveScript(child + "wait\n")) << 0 << 300 << 13 << kGeneral
                           << "no end within the time limit";
    // The shell kills itself and leaves its child running, so the child ends early only if the
    // manager ends it as well. The normal limit applies, as the crash itself has to end the run.
    QTest::newRow("crashes") << QString::fromStdString(archiveScript(child + "kill -SEGV $$\n")) << 0 << limit << 13
                             << kGeneral << "crashed";
    // Runs in mail mode, so it also shows that no mail goes out when the archive step never
    // started.
    QTest::newRow("missing") << QString() << 1 << limit << 13 << kGeneral << "not started: ";
}

void TestDiagnosticsManager::scriptOutcomes()
{
    QFETCH(QString, script);
    QFETCH(int, mode);
    QFETCH(int, limitMs);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, failure);

    Device device(limitMs);
    if (!script.isEmpty())
        device.world.script(kArchiveScript, script.toStdString());
    // Installed in USB mode as well: the check for no recorded arguments means something only if
    // the mail script could have run.
    device.world.recordingScript("/etc/wifi_sendMail.sh");
    device.world.settings.setMailUseCustomSettings(1);
    device.manager.setDiagnosticsMode(DiagnosticsManager::DiagnosticsMode(mode));

    // After a plain error code nothing is claimed about the data folder; the copy, the time limit,
    // the crash and the missing script must all leave it without an archive.
    QCOMPARE(device.run(), result);
    QCOMPARE(device.manager.getDiagnosticsResultMessage(result), message);
    QCOMPARE(device.archivesIn(kStick).size(), result == 0 ? 1 : 0);
    // The contents are compared too, since a file of the right name could be cut short.
    if (result == 0)
        QCOMPARE(readAll(device.folder(kStick) + "/" + device.archivesIn(kStick).first()), QByteArray("archive"));
    // Copied: off the card. Failed script: no archive stays behind.
    if (result == 0 || !failure.isEmpty())
        QVERIFY(device.archivesIn(kDataFolder).isEmpty());
    QVERIFY(device.world.recordedArguments().isEmpty());

    const std::vector<std::string> lines = LogCapture::lines();
    const auto start = std::find(lines.begin(), lines.end(), "Create Diagnostics script start.");
    // The search begins at the start line. If that line is missing, start is already lines.end()
    // and so is this, so the one check below covers both lines and their order.
    const auto end = std::find(start, lines.end(), "Create Diagnostics script end.");
    QVERIFY(end != lines.end());
    if (failure.isEmpty()) {
        QVERIFY(!LogCapture::contains("Create Diagnostics script failed"));
    } else {
        // The cause must be the very next line after the end line. This check has to come first,
        // as the next statement dereferences end + 1.
        QVERIFY(end + 1 != lines.end());
        // Only the beginning is compared; "not started: " is followed by a reason that may differ
        // between systems.
        QVERIFY2(QString::fromStdString(*(end + 1)).startsWith("Create Diagnostics script failed: " + failure),
                 (end + 1)->c_str());
    }
    // Only the hanging and the crashing script write this file. Their child would sleep for 30
    // seconds, so finding it ended within ten means that it was killed and did not just run out.
    const QByteArray sleeper = readAll(device.folder("/mnt/sdcard/sleep.pid"));
    if (!sleeper.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(sleeper), 10000);
}

void TestDiagnosticsManager::realScriptToStick_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QString>("onStick"); // "", "stale file", "full folder", "no device node"
    QTest::addColumn<int>("result");

    QTest::newRow("stick") << "4711" << "" << 0;
    QTest::newRow("empty device id") << "" << "" << 0;
    // The old file must be overwritten, not kept and not treated as an error.
    QTest::newRow("stale copy replaced") << "4711" << "stale file" << 0;
    // A folder that holds a file cannot be replaced by the archive, so the copy fails and the
    // script's code 3 comes through.
    QTest::newRow("folder of that name") << "4711" << "full folder" << 3;
    QTest::newRow("no device node") << "4711" << "no device node" << 4;
}

void TestDiagnosticsManager::realScriptToStick()
{
    QFETCH(QString, deviceId);
    QFETCH(QString, onStick);
    QFETCH(int, result);

    Device device;
    QVERIFY(vyx::test::installStandIns(device.world.root, {"vyx5_createDiagnosticsArchive.sh"}));
    device.world.systemControl.setDeviceId(deviceId);
    // Has to survive the run and must not be packed into the new archive.
    device.world.root.write(std::string(kDataFolder) + "/" + kEarlier.toStdString(), "earlier");
    // Taken right before the run, because the list reaches only two seconds ahead. A slow step
    // added between here and run() could move the real name out of it.
    const QStringList candidates = namesFromNow(deviceId);
    // The obstacle is laid under all three names, since the second in which the run will name its
    // archive is not known yet.
    for (const QString &name : candidates) {
        const std::string path = std::string(kStick) + "/" + name.toStdString();
        if (onStick == "stale file")
            device.world.root.write(path, "stale");
        else if (onStick == "full folder")
            device.world.root.write(path + "/inside", "kept");
    }
    if (onStick == "no device node")
        QVERIFY(QFile::remove(device.folder("/dev/sda1")));

    QCOMPARE(device.run(), result);
    if (result == 4)
        QCOMPARE(device.manager.getDiagnosticsResultMessage(result), "Zugriff auf USB-Stick nicht möglich." + kNone);
    // The archive leaves the card also when it cannot reach the stick: the
    // user is told that none was made.
    QCOMPARE(device.archivesIn(kDataFolder), QStringList{kEarlier});
    if (result != 0) {
        // In the folder case the three prepared folders are all that may be there, so no archive
        // was added beside them. Without a device node the stick stays empty although its mount
        // folder could be written to.
        QCOMPARE(device.archivesIn(kStick).size(), onStick.endsWith("folder") ? candidates.size() : 0);
        return;
    }
    // In the stale case three files exist under candidate names and two still hold "stale". Only
    // the replaced one counts as made.
    QStringList made;
    for (const QString &candidate : candidates) {
        const QString path = device.folder(kStick) + "/" + candidate;
        if (QFile::exists(path) && readAll(path) != "stale")
            made << candidate;
    }
    QCOMPARE(made.size(), 1);
    QVERIFY(QRegularExpression("^Diagnostics_" + deviceId + "_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.tar\\.gz$")
                    .match(made.first())
                    .hasMatch());
    // The copy on the stick is examined, so a damaged copy would show here as well.
    const QStringList listing = tarListing(device.folder(kStick) + "/" + made.first());
    // Guards the two checks below, which an empty listing would pass too.
    QVERIFY2(listing.contains("./log/vyx5.log"), qPrintable(listing.join(' ')));
    QVERIFY(listing.filter("database").isEmpty());
    // Neither the earlier archive nor the one being written may be inside.
    QVERIFY(listing.filter("Diagnostics_").isEmpty());
}

void TestDiagnosticsManager::invalidRecipientSendsNothing_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::newRow("empty") << "";
    QTest::newRow("no domain") << "werkstatt";
    QTest::newRow("no top-level domain") << "werkstatt@example";
}

void TestDiagnosticsManager::invalidRecipientSendsNothing()
{
    QFETCH(QString, recipient);

    // Both ways of sending have to refuse the address, each on a fresh device so that nothing
    // recorded in the first round can mask the second.
    for (int custom : {0, 1}) {
        Device device;
        device.world.script(kArchiveScript, archiveScript("exit 0\n"));
        // The script installed is the one this setting would use. It answers OK, so result 10
        // cannot come from the service's own EMAIL_IS_INVALID answer.
        device.world.recordingScript(custom ? "/etc/wifi_sendMail.sh" : "/etc/wifi_sendMailAuto.sh", "printf OK\n");
        device.world.settings.setMailRecipient(recipient);
        device.world.settings.setMailUseCustomSettings(custom);
        device.manager.setDiagnosticsMode(DiagnosticsManager::Mail);
        QCOMPARE(device.run(), 10);
        QCOMPARE(device.manager.getDiagnosticsResultMessage(10), "Die angegebene Empfängeradresse ist ungültig." + kNone);
        QVERIFY(device.world.recordedArguments().isEmpty());
    }
}

void TestDiagnosticsManager::mailResults_data()
{
    QTest::addColumn<int>("custom");
    QTest::addColumn<QString>("then"); // what the mail script does after recording
    QTest::addColumn<int>("result");

    // With the user's own server, silence on stderr is success and text there is failure. The
    // service is judged by the word it prints.
    QTest::newRow("own server, silent") << 1 << "exit 0\n" << 0;
    QTest::newRow("own server, error text") << 1 << "echo 'SMTP 535' >&2\n" << 6;
    QTest::newRow("service OK") << 0 << "printf OK\n" << 0;
    // The sender's results are renumbered on the way to the user: its 2, 3, 5 and 6 for the
    // service arrive as 7, 8, 10 and 11, and its 1 for the own server as 6.
    QTest::newRow("service: not registered") << 0 << "printf DEVICE_IS_NOT_REGISTERED\n" << 7;
    QTest::newRow("service: not authorised") << 0 << "printf DEVICE_IS_NOT_AUTHORISED\n" << 8;
    QTest::newRow("service: address invalid") << 0 << "printf EMAIL_IS_INVALID\n" << 10;
    QTest::newRow("service unavailable") << 0 << "printf BUSY\n" << 11;
}

void TestDiagnosticsManager::mailResults()
{
    QFETCH(int, custom);
    QFETCH(QString, then);
    QFETCH(int, result);

    Device device;
    device.world.script(kArchiveScript, archiveScript("exit 0\n"));
    device.world.recordingScript(custom ? "/etc/wifi_sendMail.sh" : "/etc/wifi_sendMailAuto.sh", then.toStdString());
    device.world.settings.setMailUseCustomSettings(custom);
    device.manager.setDiagnosticsMode(DiagnosticsManager::Mail);

    QCOMPARE(device.run(), result);
    // Looked up after failed sends too: in mail mode the archive stays in the data folder whatever
    // the result.
    const QString name = device.newArchiveIn(kDataFolder);
    QVERIFY(name.endsWith(".tar.gz"));
    const QStringList arguments = device.world.recordedArguments();
    // Both scripts take subject, text and file at positions 2 to 4. They differ before that, in
    // the sender address or device id at position 1, and after it.
    const int subject = 2;
    // Chopping seven characters removes ".tar.gz", so the mail text is the bare archive name.
    QCOMPARE(arguments.mid(subject, 3),
             (QStringList{"VYX-V Diagnose", name.chopped(7), device.folder(kDataFolder) + "/" + name}));
    QVERIFY(device.archivesIn(kStick).isEmpty());
}

void TestDiagnosticsManager::mailResultsTheSenderNeverGives()
{
    // Called directly, with no device or script, as the mapping is a static function.
    QCOMPARE(DiagnosticsManager::mailResultToErrorCode(4), DiagnosticsManager::MailErrorNoReceiverSpecified);
    // Values above the known results and below zero must end in the general error and not in some
    // neighbouring text.
    for (int mailResult : {8, 9, -1})
        QCOMPARE(DiagnosticsManager::mailResultToErrorCode(mailResult), DiagnosticsManager::UndefinedError);
}

// As the program does at shut-down: a run in its mail step is cancelled; one
// in no mail step runs no abort script.
void TestDiagnosticsManager::abortRunningMail()
{
    Device device;
    device.world.script(kArchiveScript, archiveScript("exit 0\n"));
    // exec keeps the process id, so the pid written first is that of the sleep itself and killing
    // it ends the whole script.
    device.world.script("/etc/wifi_sendMail.sh", "echo $$ > \"$0.pid\"\nexec sleep 30\n");
    // Finds the pid file next to itself, because $0 of the mail script lies in the same folder.
    device.world.recordingScript("/etc/wifi_sendMailAbort.sh", "kill \"$(cat \"$(dirname \"$0\")/wifi_sendMail.sh.pid\")\"\n");
    device.world.settings.setMailUseCustomSettings(1);
    device.manager.setDiagnosticsMode(DiagnosticsManager::Mail);

    // Before any run there is no mail step to cancel, so the abort script must not be called.
    device.manager.abortRunningMail();
    QVERIFY(device.world.recordedArguments().isEmpty());

    QSignalSpy finished(&device.manager, &DiagnosticsManager::diagnosticsGenerationFinished);
    device.manager.generateDiagnostics();
    // Waits until the mail script really runs; an abort during the archive step would test
    // something else. The wait keeps the event loop going, which the manager needs to get from one
    // step to the next.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(device.folder("/etc/wifi_sendMail.sh.pid")), 20000);
    device.manager.abortRunningMail();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toInt(), 12);
    QCOMPARE(device.manager.getDiagnosticsResultMessage(12), "Der Versand per E-Mail wurde abgebrochen." + kNone);
    // The abort script gets the archive's path as its only argument, and the archive is still
    // there after the cancel.
    QCOMPARE(device.world.recordedArguments(), QStringList{device.folder(kDataFolder) + "/" + device.newArchiveIn(kDataFolder)});
}

// Own server settings, the real archive script and mail stand-ins, and an
// SMTP server that requires a login.
void TestDiagnosticsManager::mailThroughStandInsToServer()
{
    Device device;
    MailSink sink(QString::fromStdString(device.world.root.mkdir("/sink")), {"werkstatt", "geheim"});
    // The port is known only once the sink is up, so it goes into the settings afterwards.
    QVERIFY(sink.port() > 0);
    QVERIFY(vyx::test::installMailStandIns(device.world.root));
    QVERIFY(vyx::test::installStandIns(device.world.root, {"vyx5_createDiagnosticsArchive.sh"}));
    device.world.settings.setMailUseCustomSettings(1);
    device.world.settings.setMailPort(sink.port());
    device.world.settings.setMailUser("werkstatt");
    device.world.settings.setMailPW("geheim");
    device.manager.setDiagnosticsMode(DiagnosticsManager::Mail);

    QCOMPARE(device.run(), 0);
    QCOMPARE(device.manager.getDiagnosticsResultMessage(0), kMailDone);
    const QString name = device.newArchiveIn(kDataFolder);
    QVERIFY(!name.isEmpty());
    const auto mails = sink.mails();
    QCOMPARE(mails.size(), 1);
    const QJsonObject record = mails.first().record;
    QCOMPARE(record["to"].toString(), QString("werkstatt@example.org"));
    QCOMPARE(record["subject"].toString(), QString("VYX-V Diagnose"));
    // Trimmed because a line end added on the way is of no interest here.
    QCOMPARE(record["body"].toString().trimmed(), name.chopped(7));
    QCOMPARE(mails.first().attachments(), QStringList{name});
    const QByteArray archive = readAll(device.folder(kDataFolder) + "/" + name);
    // Without this, a missing file and a missing attachment would compare as two equal empty
    // arrays.
    QVERIFY(archive.size() > 0);
    QCOMPARE(mails.first().attachment(name), archive);
}

void TestDiagnosticsManager::messages_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("0, USB") << 0 << 0 << kUsbDone;
    QTest::newRow("0, mail") << 1 << 0 << kMailDone;
    // The code alone selects an error text; the mode in these rows is simply the one in which the
    // error can occur.
    QTest::newRow("4") << 0 << 4 << "Zugriff auf USB-Stick nicht möglich." + kNone;
    QTest::newRow("5") << 0 << 5 << "Schreiben auf USB-Stick nicht möglich." + kNone;
    QTest::newRow("6") << 1 << 6
                       << "Fehler beim Versenden der E-Mail. Bitte prüfen Sie die Empfängeradresse und die manuellen "
                          "Server-Einstellungen." + kNone;
    QTest::newRow("7") << 1 << 7
                       << "Das Gerät ist nicht bei Varnel Ostrig registriert. Bitte wenden Sie sich an das Technische "
                          "Callcenter von Varnel Ostrig." + kNone;
    QTest::newRow("8") << 1 << 8
                       << "Die Anmeldung war nicht erfolgreich. Bitte prüfen Sie die Einstellung des Datums und der "
                          "Uhrzeit. Wenn das Problem erneut auftritt, wenden Sie sich bitte an das Technische "
                          "Callcenter." + kNone;
    QTest::newRow("9") << 1 << 9 << "Bitte geben Sie eine gültige Empfängeradresse an." + kNone;
    QTest::newRow("10") << 1 << 10 << "Die angegebene Empfängeradresse ist ungültig." + kNone;
    QTest::newRow("11") << 1 << 11 << "Der E-Mail-Service ist momentan nicht verfügbar." + kNone;
    QTest::newRow("12") << 1 << 12 << "Der Versand per E-Mail wurde abgebrochen." + kNone;
    // Codes without a text of their own, among them -1 and 14 from outside the range, fall back to
    // the general one.
    for (int code : {1, 2, 3, 13, -1, 14})
        QTest::addRow("%d", code) << 1 << code << kGeneral;
}

// The success text follows the mode of the moment, not the one of the run.
void TestDiagnosticsManager::messages()
{
    QFETCH(int, mode);
    QFETCH(int, code);
    QFETCH(QString, message);

    // No script runs here, so the bare mail world is enough and no Device is built.
    MailWorld world;
    DiagnosticsManager manager(&world.settings, &world.systemControl, world.mail.get());
    QCOMPARE(manager.diagnosticsMode(), DiagnosticsManager::USB);
    // Set through the property system. setProperty() returns true only for a declared property
    // that accepts the value, so this also checks that an int converts to the mode.
    QVERIFY(manager.setProperty("diagnosticsMode", mode));
    QCOMPARE(int(manager.diagnosticsMode()), mode);
    QCOMPARE(manager.getDiagnosticsResultMessage(code), message);
}

// Runs with a QCoreApplication: no display is needed, but the event loop is, for the signals. The
// include below brings in moc's output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestDiagnosticsManager)
#include "test_diagnosticsmanager.moc"
