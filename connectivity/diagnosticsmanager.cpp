/*
 * Packs the device's data folder into an archive with an external script, then mails it or moves
 * it to a USB stick. generateDiagnostics() fixes the name and mode and starts a background task;
 * the task runs the script, delivers the archive and returns one error code, which the watcher
 * brings back to handleGenerateFinished() and on to the views as a signal. The path of the
 * attachment being mailed is shared between the task and abortRunningMail() under a mutex. The
 * destructor waits for all tasks, since they use this object.
 */
#include "diagnosticsmanager.h"

#include "csyslogger.h"
#include "happensbefore.h"
#include "mailmanager.h"
#include "qdevicepath.h"
#include "settings.h"
#include "systemcontrol.h"
#include "usbstick.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QtConcurrentRun>

#include <signal.h>
#include <unistd.h>

namespace {

// The closing slash is needed: archivePath() appends the archive's name without a separator.
const QString kDataFolder = QStringLiteral("/mnt/sdcard/.vyx5/");
const QString kArchiveScript = QStringLiteral("/etc/vyx5_createDiagnosticsArchive.sh");
const QString kArchiveSuffix = QStringLiteral(".tar.gz");

// The archive script in a process group of its own, so that what it started
// (tar, gzip) ends with it.
class ArchiveScript : public QProcess
{
public:
    ArchiveScript()
    {
        // The process id is stored because QProcess no longer reports it once the script has
        // ended, while killGroup() may need it then. It names the group too, as the script leads
        // its own.
        connect(this, &QProcess::started, this, [this] { m_group = pid_t(processId()); });
    }
    ~ArchiveScript() override
    {
        // QProcess's own destructor would end the script alone and leave its children running.
        if (state() != NotRunning)
            killGroup();
    }

    // Ends every process of the script's group, and the script itself, which
    // may not have made its group yet, and reaps it. A script that has ended
    // by itself (a crash) may have left its tar and gzip running: its group
    // is ended all the same, so call this right after its end.
    void killGroup()
    {
        // With 0 the call below would become kill(0), which signals the caller's own process group
        // and so this program.
        if (m_group <= 0)
            return;
        ::kill(-m_group, SIGKILL);
        // An ended script has been reaped and its id may be in use again, so the single process is
        // signalled only while it runs.
        if (state() == NotRunning)
            return;
        ::kill(m_group, SIGKILL);
        // Waits without limit, as SIGKILL cannot be caught or ignored.
        waitForFinished(-1);
    }

protected:
    // Runs in the child between fork and exec. The two zeros make the child the leader of a new
    // group whose number is its own process id.
    void setupChildProcess() override { ::setpgid(0, 0); }

private:
    pid_t m_group = 0;
};

// Why the script gave no exit code to go by; empty when it ran to its end.
QString scriptFailure(const QProcess &script, bool started, bool ended)
{
    if (!started)
        return QStringLiteral("not started: ") + script.errorString();
    if (!ended)
        return QStringLiteral("no end within the time limit");
    // A script ended by a signal has no meaningful exit code, so this is settled before the code
    // is read.
    if (script.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QString();
}

QString archivePath(const QString &archiveName)
{
    return vyx::qDevicePath(kDataFolder) + archiveName + kArchiveSuffix;
}

} // namespace

DiagnosticsManager::DiagnosticsManager(Settings *settings, SystemControl *systemControl, MailManager *mailManager,
                                       QObject *parent, int scriptLimitMs)
    : QObject(parent)
    , m_settings(settings)
    , m_systemControl(systemControl)
    , m_mailManager(mailManager)
    , m_scriptLimitMs(scriptLimitMs)
{
    // Connected once: the watcher is reused, and each run only gives it another future.
    connect(&m_watcher, &QFutureWatcher<DiagnosticsErrorCode>::finished, this,
            &DiagnosticsManager::handleGenerateFinished);
}

DiagnosticsManager::~DiagnosticsManager()
{
    // Running tasks use this object and the managers it points to, so they must end first. The
    // watcher knows only the latest run, hence the separate collection. This can block for as long
    // as a script or a mail takes.
    m_runs.waitForFinished();
    vyx::hb::acquire(this);
}

void DiagnosticsManager::setDiagnosticsMode(DiagnosticsMode arg)
{
    if (m_diagnosticsMode != arg)
        m_diagnosticsMode = arg;
}

void DiagnosticsManager::generateDiagnostics()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The time goes down to the second, so runs started in different seconds get different files:
    // one started at 14:07:09 has a name ending in _14_07_09.
    m_archiveName = QStringLiteral("Diagnostics_") + m_systemControl->DeviceId() + QLatin1Char('_')
                  + now.toString(QStringLiteral("yyyy_MM_dd")) + QLatin1Char('_')
                  + now.toString(QStringLiteral("hh_mm_ss"));
    // The task keeps its own name and mode: a later run or a mode switch
    // must not change what this one packs and where it goes.
    const QString archiveName = m_archiveName;
    const DiagnosticsMode mode = m_diagnosticsMode;
    const QFuture<DiagnosticsErrorCode> run =
            QtConcurrent::run(vyx::hb::handOff(
                    [this, archiveName, mode] { return GenerateDiagnosticsFile(archiveName, mode); }, this));
    m_runs.addFuture(run);
    // This replaces the future watched so far. When a second run starts before the first has
    // ended, only the second is announced, but the first stays in m_runs for the destructor.
    m_watcher.setFuture(run);
}

void DiagnosticsManager::handleGenerateFinished()
{
    vyx::hb::acquire(this);
    const auto runs = m_runs.futures();
    // The collection cannot drop single futures, so it is emptied and refilled with the unfinished
    // ones. Otherwise it would grow with each run.
    m_runs.clearFutures();
    for (const QFuture<DiagnosticsErrorCode> &run : runs) {
        if (!run.isFinished())
            m_runs.addFuture(run);
    }
    emit diagnosticsGenerationFinished(m_watcher.result());
}

void DiagnosticsManager::abortRunningMail()
{
    // The path is copied under the lock and the abort happens outside it, so the mailing task is
    // not held up at the mutex meanwhile. An empty path means that no mail is being sent, and
    // nothing is done.
    QString attachment;
    {
        std::lock_guard<std::mutex> lock(m_mailingLock);
        attachment = m_mailingAttachment;
    }
    if (!attachment.isEmpty())
        m_mailManager->abortMail({attachment});
}

DiagnosticsManager::DiagnosticsErrorCode DiagnosticsManager::GenerateDiagnosticsFile(const QString &archiveName,
                                                                                   DiagnosticsMode mode)
{
    CSysLogger::log("Create Diagnostics script start.");
    // Created, used and destroyed within the task, whose blocking waits take the place of an event
    // loop.
    ArchiveScript script;
    script.start(vyx::qDevicePath(kArchiveScript), {vyx::qDevicePath(kDataFolder), archiveName},
                 QIODevice::ReadWrite);
    // Closes the script's standard input, so that anything reading from it meets the end instead
    // of waiting.
    script.closeWriteChannel();
    // Within the time limit as well: a script that never gets going is ended.
    const bool started = script.waitForStarted(m_scriptLimitMs);
    // waitForFinished() also returns false when the script has ended already, for instance while
    // its start was awaited. The state tells that case from a timeout. Both waits have the full
    // limit, so together they may take up to twice as long.
    const bool ended = started && (script.waitForFinished(m_scriptLimitMs) || script.state() == QProcess::NotRunning);
    const QString failure = scriptFailure(script, started, ended);
    // A half-made archive is no diagnostics archive: nothing of it is
    // copied or mailed, nothing of it stays.
    if (!failure.isEmpty()) {
        // The group is ended before the file is removed, as a tar or gzip still running could go
        // on writing the archive.
        script.killGroup();
        QFile::remove(archivePath(archiveName));
    }
    CSysLogger::log("Create Diagnostics script end.");
    if (!failure.isEmpty()) {
        CSysLogger::log("Create Diagnostics script failed: %s", failure.toUtf8().constData());
        return UndefinedError;
    }
    switch (script.exitCode()) {
    case 0:
        // Each mode other than Mail goes to the stick. The code of the delivery becomes the code
        // of the whole run.
        return mode == Mail ? mailDiagnostics(archiveName) : moveDiagnosticsToUsb(archiveName);
    case 1:
        return WrongParameter;
    case 2:
        return SourceDirMissing;
    case 3:
        return CreateFileError;
    default:
        return UndefinedError;
    }
}

DiagnosticsManager::DiagnosticsErrorCode DiagnosticsManager::moveDiagnosticsToUsb(const QString &archiveName)
{
    // On success the copying has already tried to remove the card's archive, so only a failure
    // leaves something to do here.
    const DiagnosticsErrorCode copied = copyDiagnosticsToUsb(archiveName);
    // The user reads that no archive was made: none stays on the card either.
    if (copied != Success)
        QFile::remove(archivePath(archiveName));
    return copied;
}

DiagnosticsManager::DiagnosticsErrorCode DiagnosticsManager::copyDiagnosticsToUsb(const QString &archiveName)
{
    if (!vyx::usbStickPresent()) {
        CSysLogger::log("Failed to create Diagnostics, usb stick missing.");
        return UsbStickMissing;
    }
    const QString source = archivePath(archiveName);
    // The script's exit code 0 is not taken as proof that the archive exists under the expected
    // name.
    if (!QFile::exists(source)) {
        CSysLogger::log("Failed to create Diagnostics, source directory is missing.");
        return CreateFileError;
    }
    // Kept as a path of its own because the folder is flushed as well as the file: syncing a file
    // does not by itself ensure that its directory entry has been written.
    const QString stickFolder = vyx::qDevicePath(QString::fromLatin1(vyx::kUsbStickFolder));
    const QString copy = stickFolder + archiveName + kArchiveSuffix;
    // QFile::copy() does not overwrite, so an older file of the same name has to go first.
    if (QFile::exists(copy) && !QFile::remove(copy)) {
        CSysLogger::log("Failed to create Diagnostics, destination file already existing and not removable.");
        return CreateFileError;
    }
    // Only a copy that has reached the stick may replace the card's: the
    // stick may be pulled as soon as success shows.
    if (!QFile::copy(source, copy) || !vyx::flushToMedium(QFile::encodeName(copy).toStdString())
        || !vyx::flushToMedium(QFile::encodeName(stickFolder).toStdString())) {
        CSysLogger::log("Failed to create Diagnostics, could not write to usb stick.");
        return CreateFileError;
    }
    if (!QFile::exists(copy)) {
        CSysLogger::log("Failed to create Diagnostics, unknwon error.");
        return CreateFileError;
    }
    // The stick holds the complete copy by now, so a card archive that cannot be removed is logged
    // and the run still succeeds.
    if (!QFile::remove(source))
        CSysLogger::log("Failed to delete Diagnostics, unknwon error.");
    return Success;
}

DiagnosticsManager::DiagnosticsErrorCode DiagnosticsManager::mailDiagnostics(const QString &archiveName)
{
    const QString attachment = archivePath(archiveName);
    if (!QFile::exists(attachment)) {
        CSysLogger::log("Failed to create Diagnostics, source file is missing.");
        return CreateFileError;
    }
    // Checked before anything is sent, so an invalid recipient gets its own message without a mail
    // attempt.
    if (!m_settings->isMailAddressValid(m_settings->mailRecipient()))
        return MailErrorReceiverInvalid;
    const QString subject = QStringLiteral("%1").arg(tr("VYX-V Diagnose"));
    const QString body = QStringLiteral("%1").arg(archiveName);
    {
        std::lock_guard<std::mutex> lock(m_mailingLock);
        // Set just before the send and cleared right after it, so abortRunningMail() finds a path
        // only around a running send. The lock is not held during the send itself, or an abort
        // would have to wait for its end.
        m_mailingAttachment = attachment;
    }
    const int result = m_settings->mailUseCustomSettings() != 0
                             ? m_mailManager->SendCustomMail(subject, body, attachment)
                             : m_mailManager->SendDefaultMail(subject, body, attachment);
    {
        std::lock_guard<std::mutex> lock(m_mailingLock);
        m_mailingAttachment.clear();
    }
    return mailResultToErrorCode(result);
}

DiagnosticsManager::DiagnosticsErrorCode DiagnosticsManager::mailResultToErrorCode(int mailResult)
{
    // The places in this table carry the mapping, so entries must not be reordered. UndefinedError
    // is handed over as the fallback.
    static const DiagnosticsErrorCode table[] = {
        Success,
        MailErrorCustomGeneric,
        MailErrorDeviceNotRegistered,
        MailErrorDeviceNotAuthorised,
        MailErrorNoReceiverSpecified,
        MailErrorReceiverInvalid,
        MailErrorServiceUnavailable,
        MailErrorAbortedByUser,
    };
    return MailManager::resultCode(mailResult, table, UndefinedError);
}

QString DiagnosticsManager::getDiagnosticsResultMessage(int errorCode) const
{
    const QString none = QStringLiteral("\n\n") + tr("Es wurde keine Diagnosedatei generiert.");
    switch (errorCode) {
    case Success:
        // The wording follows the mode set now, not the one the run was started with, so fetch the
        // message before switching modes.
        return m_diagnosticsMode == Mail ? tr("Diagnosedatei erfolgreich erstellt und als E-Mail versendet.")
                                         : tr("Diagnosedatei erfolgreich erstellt und auf USB-Stick gespeichert.");
    case UsbStickMissing:
        return tr("Zugriff auf USB-Stick nicht möglich.") + none;
    case UsbWritingError:
        return tr("Schreiben auf USB-Stick nicht möglich.") + none;
    case MailErrorCustomGeneric:
        return tr("Fehler beim Versenden der E-Mail. Bitte prüfen Sie die Empfängeradresse und die manuellen "
                  "Server-Einstellungen.")
             + none;
    case MailErrorDeviceNotRegistered:
        return tr("Das Gerät ist nicht bei Varnel Ostrig registriert. Bitte wenden Sie sich an das Technische "
                  "Callcenter von Varnel Ostrig.")
             + none;
    case MailErrorDeviceNotAuthorised:
        return tr("Die Anmeldung war nicht erfolgreich. Bitte prüfen Sie die Einstellung des Datums und der Uhrzeit. "
                  "Wenn das Problem erneut auftritt, wenden Sie sich bitte an das Technische Callcenter.")
             + none;
    case MailErrorNoReceiverSpecified:
        return tr("Bitte geben Sie eine gültige Empfängeradresse an.") + none;
    case MailErrorReceiverInvalid:
        return tr("Die angegebene Empfängeradresse ist ungültig.") + none;
    case MailErrorServiceUnavailable:
        return tr("Der E-Mail-Service ist momentan nicht verfügbar.") + none;
    case MailErrorAbortedByUser:
        return tr("Der Versand per E-Mail wurde abgebrochen.") + none;
    // Takes the codes without a text of their own, such as WrongParameter, SourceDirMissing and
    // CreateFileError.
    default:
        return tr("Fehler bei Erzeugung der Diagnosedatei.") + none;
    }
}
