/*
 * Runs the mail scripts as child processes and turns their outcome into a MailResult. Both sends
 * clear the cancel flag, start their script through startScript, wait within a limit and check the
 * flag again before they judge the output: the custom send by stderr, the default send by words on
 * stdout. The default send first needs a date for its token, so it polls for a time that the NTP
 * slots store from the GUI thread under m_ntpTimeLock. An abort reaches a running send through the
 * atomic flag and a separate abort script.
 */
#include "mailmanager.h"

#include "csyslogger.h"
#include "qdevicepath.h"
#include "settings.h"
#include "systemcontrol.h"

#include <QHostInfo>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QThread>

namespace {

constexpr const char *kCustomScript = "/etc/wifi_sendMail.sh";
constexpr const char *kDefaultScript = "/etc/wifi_sendMailAuto.sh";
constexpr const char *kCustomAbortScript = "/etc/wifi_sendMailAbort.sh";
constexpr const char *kDefaultAbortScript = "/etc/wifi_sendMailAutoAbort.sh";
constexpr const char *kTokenKey = "a91f3e07c6d2584b0e7d19c3f6a2b850";

// Waits for the script; one that runs past `limitMs` is killed (true), what
// it wrote until then still counts.
bool waitOrKill(QProcess &process, int limitMs)
{
    // waitForFinished also returns false when the process failed to start or has already ended.
    // The state check keeps those cases from being taken for a script that ran too long.
    if (process.waitForFinished(limitMs) || process.state() == QProcess::NotRunning)
        return false;
    process.kill();
    // Gives the killed process up to a second to end, so that its last output can still be read.
    process.waitForFinished(1000);
    return true;
}

// Why a custom script gave no verdict of its own; empty when it ran to its end.
QString runFailure(const QProcess &process, bool started, bool ranOut)
{
    if (!started)
        return QStringLiteral("script not started: ") + process.errorString();
    // Must come before the crash test: a killed process also reports CrashExit and would otherwise
    // be logged as crashed.
    if (ranOut)
        return QStringLiteral("script did not end in time");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("script crashed");
    return QString();
}

} // namespace

MailManager::MailManager(Settings *settings, SystemControl *systemControl, QObject *parent, const MailLimits &limits)
    : QObject(parent)
    , m_settings(settings)
    , m_systemControl(systemControl)
    , m_ntpClient(this)
    , m_limits(limits)
{
    // The slot runs on the GUI thread while a send polls on its own thread, which is why the
    // stored time needs a lock.
    connect(&m_ntpClient, &NtpClient::replyReceived, this, &MailManager::onNtpReplyReceived);
}

MailManager::~MailManager() = default;

bool MailManager::startScript(QProcess &process, const char *script, const QStringList &arguments)
{
    // An abort during the time request or before this point finds no script
    // to end; without this check the mail would still go out.
    if (m_cancelled)
        return false;
    process.start(vyx::qDevicePath(QString::fromLatin1(script)), arguments, QIODevice::ReadWrite);
    // Nothing is written to the script; with the channel closed, a script that reads its input
    // gets end of file instead of waiting until the limit.
    process.closeWriteChannel();
    return true;
}

int MailManager::SendCustomMail(const QString &subject, const QString &body, const QString &attachment)
{
    // Clears what an abort of an earlier send left behind; otherwise startScript would refuse this
    // mail too.
    m_cancelled = false;
    // The script receives these by position, so their order matters; the sender address appears
    // twice, as second and eighth argument.
    const QStringList arguments{m_settings->mailRecipient(),
                                m_settings->mailFrom(),
                                subject,
                                body,
                                attachment,
                                m_settings->mailHost(),
                                QString::number(m_settings->mailPort()),
                                m_settings->mailFrom(),
                                m_settings->mailUser(),
                                m_settings->mailPW()};
    QProcess process;
    bool started = false;
    bool ranOut = false;
    if (startScript(process, kCustomScript, arguments)) {
        // Bounded too: a script that never gets going is no mail either.
        started = process.waitForStarted(m_limits.scriptMs);
        // The limit starts afresh here. With the default of 180000 ms, start and run together can
        // take up to 360 s, plus the second after a kill.
        if (started)
            ranOut = waitOrKill(process, m_limits.scriptMs);
    }
    // Tested before the output is judged, because a script ended by the abort may leave error text
    // or a crash status, which would turn the user's cancel into CustomGeneric.
    if (m_cancelled) {
        CSysLogger::log("Send custom mail cancelled by user!");
        return AbortedByUser;
    }
    QString error = QString::fromUtf8(process.readAllStandardError());
    // No text on stderr from a script that never ran to its end is no success.
    if (error.isEmpty())
        error = runFailure(process, started, ranOut);
    // Any text on stderr makes the send a failure, even when the script ran to its end.
    if (!error.isEmpty()) {
        CSysLogger::log("Send custom mail error: %s", error.toUtf8().constData());
        return CustomGeneric;
    }
    return Success;
}

int MailManager::SendDefaultMail(const QString &subject, const QString &body, const QString &attachment)
{
    m_cancelled = false;
    const QString recipient = m_settings->mailRecipient();
    const QString deviceId = m_systemControl->DeviceId();
    // Can block for about 10 s with the default limits when no server answers. A cancel in that
    // time takes effect at startScript below.
    const QDateTime time = ReadUTCTimeFromNtpPool();
    CSysLogger::log("SendDefaultMail: UTC: %s", time.toString(Qt::TextDate).toUtf8().constData());
    const QString token = deviceToken(deviceId, time);

    CSysLogger::log("Send default mail start.");
    QProcess process;
    // A failed start or an overrun needs no handling of its own: without a known word in the
    // output, the result ends up as ServiceUnavailable.
    if (startScript(process, kDefaultScript, {recipient, deviceId, subject, body, attachment, token}))
        waitOrKill(process, m_limits.scriptMs);
    CSysLogger::log("Send default mail end.");
    if (m_cancelled) {
        CSysLogger::log("Send default mail cancelled by user!");
        return AbortedByUser;
    }
    // Unlike in the custom send, stderr is only logged here; the verdict comes from stdout alone.
    const QByteArray error = process.readAllStandardError();
    if (!error.isEmpty())
        CSysLogger::log("Send default mail stderr output: %s", error.constData());

    QByteArray output = process.readAllStandardOutput();
    // Only the text before the first zero byte counts, so "OK", a zero byte and further bytes are
    // read as plain "OK".
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    const QString answer = QString::fromUtf8(output);
    const QByteArray logged = answer.toUtf8();

    struct Verdict
    {
        QStringList words;
        MailResult result;
    };
    // Searched before "OK", so a refusal wins when the answer holds both: "OK EMAIL_IS_INVALID"
    // gives ReceiverInvalid. The words match anywhere in the answer, but only in upper case.
    static const Verdict verdicts[] = {
        {{"DEVICE_IS_NOT_REGISTERED", "DEVICE_IS_DESTROYED", "DEVICE_IS_DELETED"}, DeviceNotRegistered},
        {{"DEVICE_IS_NOT_AUTHORISED"}, DeviceNotAuthorised},
        {{"EMAIL_IS_INVALID"}, ReceiverInvalid},
    };
    for (const Verdict &verdict : verdicts) {
        for (const QString &word : verdict.words) {
            if (answer.contains(word)) {
                CSysLogger::log("Send default mail error %i: %s", int(verdict.result), logged.constData());
                return verdict.result;
            }
        }
    }
    if (answer.contains(QLatin1String("OK"))) {
        // Only chooses the log line. "OK" with a trailing line break is not equal to "OK", so it
        // is logged with the "BUT" text and still counts as Success.
        if (answer.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0)
            CSysLogger::log("Send default mail OK!");
        else
            CSysLogger::log("Send default mail ok, BUT: %s", logged.constData());
        return Success;
    }
    CSysLogger::log("Send default mail error %i: %s", int(ServiceUnavailable), logged.constData());
    return ServiceUnavailable;
}

void MailManager::abortMail(const QStringList &arguments)
{
    // The flag first: the killed script ends the send's wait at once, and
    // the send must then already see the cancel.
    m_cancelled = true;
    const char *script = m_settings->mailUseCustomSettings() != 0 ? kCustomAbortScript : kDefaultAbortScript;
    QProcess process;
    process.start(vyx::qDevicePath(QString::fromLatin1(script)), arguments, QIODevice::ReadWrite);
    process.closeWriteChannel();
    // Blocks the caller for at most abortMs, 5 s by default. An abort script still running then is
    // killed when `process` is destroyed.
    process.waitForFinished(m_limits.abortMs);
}

bool MailManager::hasNtpTime()
{
    std::lock_guard<std::mutex> lock(m_ntpTimeLock);
    return m_ntpTime != nullptr;
}

QDateTime MailManager::ReadUTCTimeFromNtpPool()
{
    {
        std::lock_guard<std::mutex> lock(m_ntpTimeLock);
        // Drops the time of an earlier send, so that the poll below cannot return it at once as
        // today's.
        m_ntpTime.reset();
    }
    QHostInfo::lookupHost(QString::fromLatin1(kNtpPoolHost), this, SLOT(onNtpHostLookedUp(QHostInfo)));
    // With the defaults this makes 101 looks and 100 pauses of 100 ms; the extra look catches a
    // reply that came during the last pause. The lock is released before each pause, otherwise the
    // reply slot could not store its time.
    for (int poll = 0; poll <= m_limits.timePolls; ++poll) {
        {
            std::lock_guard<std::mutex> lock(m_ntpTimeLock);
            if (m_ntpTime)
                return *m_ntpTime;
        }
        if (poll < m_limits.timePolls)
            QThread::msleep(ulong(m_limits.timePollIntervalMs));
    }
    CSysLogger::log("ReadUTCTimeFromNtpPool: Timeout. Fall back to local system time.");
    return QDateTime::currentDateTime();
}

void MailManager::onNtpHostLookedUp(const QHostInfo &host)
{
    if (host.error() != QHostInfo::NoError) {
        CSysLogger::log("onNtpHostLookedUp: Lookup failed");
        // Nothing tells the waiting send about the failure; it polls to its end and then takes the
        // local time.
        return;
    }
    const auto addresses = host.addresses();
    for (const QHostAddress &address : addresses) {
        if (hasNtpTime())
            break;
        // The requests go out without waiting for replies, so one silent server does not hold up
        // the others.
        m_ntpClient.sendRequest(address, kNtpPort);
    }
}

void MailManager::onNtpReplyReceived(const QHostAddress &, quint16, const NtpReply &reply)
{
    std::lock_guard<std::mutex> lock(m_ntpTimeLock);
    // The first reply wins and later ones are ignored. Converting to UTC settles the day used in
    // the token: 00:30 at UTC+2 still belongs to the previous UTC day.
    if (!m_ntpTime)
        m_ntpTime = std::make_unique<QDateTime>(reply.transmitTime().toUTC());
}

QString MailManager::deviceToken(const QString &deviceId, const QDateTime &time)
{
    // Both values are filled in by one arg call, so a "%2" inside the device id is not replaced by
    // the date. Only the day enters, so sends of one device on the same day carry the same token.
    const QString message = QStringLiteral("VYXV|%1|%2").arg(deviceId, time.toString(QStringLiteral("yyyy-MM-dd")));
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message.toLatin1(), QByteArray::fromHex(kTokenKey),
                                                                QCryptographicHash::Sha256)
                                       .toHex());
}
