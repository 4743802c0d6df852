#pragma once
// Saves a diagnostics archive of the device: the device script packs the SD
// card's data directory into "<name>.tar.gz" there, which then goes to the USB
// stick (and leaves the card, also when it cannot go there) or is mailed (and
// stays). One run is one task
// on the global thread pool; its result returns to the GUI thread as a
// DiagnosticsErrorCode through diagnosticsGenerationFinished().

#include <QFutureSynchronizer>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <mutex>

class MailManager;
class Settings;
class SystemControl;

class DiagnosticsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DiagnosticsMode diagnosticsMode READ diagnosticsMode WRITE setDiagnosticsMode)

public:
    enum DiagnosticsErrorCode {
        Success = 0,
        WrongParameter = 1,
        SourceDirMissing = 2,
        CreateFileError = 3,
        UsbStickMissing = 4,
        UsbWritingError = 5, // no step gives it; it has a message of its own
        MailErrorCustomGeneric = 6,
        MailErrorDeviceNotRegistered = 7,
        MailErrorDeviceNotAuthorised = 8,
        MailErrorNoReceiverSpecified = 9,
        MailErrorReceiverInvalid = 10,
        MailErrorServiceUnavailable = 11,
        MailErrorAbortedByUser = 12,
        UndefinedError = 13,
    };
    Q_ENUM(DiagnosticsErrorCode)

    enum DiagnosticsMode { USB = 0, Mail = 1 };
    Q_ENUM(DiagnosticsMode)

    static constexpr int kScriptLimitMs = 60000;

    // All three borrowed; they must outlive every run. `scriptLimitMs`: how
    // long the archive script may run.
    DiagnosticsManager(Settings *settings, SystemControl *systemControl, MailManager *mailManager,
                       QObject *parent = nullptr, int scriptLimitMs = kScriptLimitMs);
    // Waits for the runs still going: they read this object.
    ~DiagnosticsManager() override;

    DiagnosticsMode diagnosticsMode() const { return m_diagnosticsMode; }

    // Starts a run under a new archive name; one already running goes on
    // under its own name, but only the newest reports its result.
    Q_INVOKABLE void generateDiagnostics();
    // The user's text for a run's result; success names the current mode.
    Q_INVOKABLE QString getDiagnosticsResultMessage(int errorCode) const;

    // GUI thread: cancels the mail of a run that is in its mail step, so the
    // program need not wait for the send to end; otherwise does nothing.
    void abortRunningMail();

    // The mail sender's result as a run's result.
    static DiagnosticsErrorCode mailResultToErrorCode(int mailResult);

public slots:
    void setDiagnosticsMode(DiagnosticsMode arg);
    void handleGenerateFinished();

signals:
    void diagnosticsGenerationFinished(int errorCode);

private:
    // The pool task: the archive script, then the copy or the mail.
    DiagnosticsErrorCode GenerateDiagnosticsFile(const QString &archiveName, DiagnosticsMode mode);
    // The archive to the stick and off the card; a failure leaves it nowhere.
    DiagnosticsErrorCode moveDiagnosticsToUsb(const QString &archiveName);
    DiagnosticsErrorCode copyDiagnosticsToUsb(const QString &archiveName);
    DiagnosticsErrorCode mailDiagnostics(const QString &archiveName);

    Settings *m_settings;
    SystemControl *m_systemControl;
    MailManager *m_mailManager;
    DiagnosticsMode m_diagnosticsMode = USB;
    QString m_archiveName = QStringLiteral("Diagnostics");
    QFutureWatcher<DiagnosticsErrorCode> m_watcher;
    // Every run not yet known to have ended, the watched one among them.
    QFutureSynchronizer<DiagnosticsErrorCode> m_runs;
    int m_scriptLimitMs;
    std::mutex m_mailingLock;
    QString m_mailingAttachment; // under m_mailingLock: the archive being mailed, else empty
};
