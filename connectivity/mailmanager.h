#pragma once
// Sends one mail with one attached file through the device's mail scripts:
// the user's own SMTP account ("custom") or the maker's mail service
// ("default"), which the device authenticates with a token of its id and
// today's date, the date taken from an NTP server when one answers.
//
// The sends block their caller and run on worker threads; the object and its
// NTP client live on the GUI thread, whose event loop must run meanwhile (the
// host look-up and the NTP replies arrive there). One send at a time.

#include "ntpclient.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

class QHostInfo;
class QProcess;
class Settings;
class SystemControl;

// How long a send waits; tests shorten them.
struct MailLimits
{
    int scriptMs = 180000; // a mail script
    int abortMs = 5000;    // an abort script
    int timePolls = 100;   // looks at the NTP answer, one per interval
    int timePollIntervalMs = 100;
};

class MailManager : public QObject
{
    Q_OBJECT

public:
    enum MailResult {
        Success = 0,
        CustomGeneric = 1,
        DeviceNotRegistered = 2,
        DeviceNotAuthorised = 3,
        NoReceiverSpecified = 4, // never returned; the callers' tables name it
        ReceiverInvalid = 5,
        ServiceUnavailable = 6,
        AbortedByUser = 7,
    };

    static constexpr const char *kNtpPoolHost = "de.pool.ntp.org";
    static constexpr quint16 kNtpPort = 123;

    // Both borrowed, read on the sending thread too.
    MailManager(Settings *settings, SystemControl *systemControl, QObject *parent = nullptr,
                const MailLimits &limits = MailLimits());
    ~MailManager() override;

    int SendCustomMail(const QString &subject, const QString &body, const QString &attachment);
    int SendDefaultMail(const QString &subject, const QString &body, const QString &attachment);
    // GUI thread: marks the running send as cancelled, then runs the abort
    // script of the configured kind with `arguments`.
    void abortMail(const QStringList &arguments);
    // The first NTP transmit time as UTC, else after the poll the local time.
    QDateTime ReadUTCTimeFromNtpPool();

    // 64 lower-case hex digits: HMAC-SHA256 of "VYXV|<id>|<yyyy-MM-dd of time>".
    static QString deviceToken(const QString &deviceId, const QDateTime &time);

    // A caller's own code for a mail result: `codes[result]`, or `other` for
    // a result outside the table.
    template<typename Code, std::size_t N>
    static Code resultCode(int mailResult, const Code (&codes)[N], Code other)
    {
        return mailResult >= 0 && mailResult < int(N) ? codes[mailResult] : other;
    }

public slots:
    void onNtpHostLookedUp(const QHostInfo &host);
    void onNtpReplyReceived(const QHostAddress &host, quint16 port, const NtpReply &reply);

private:
    // Starts the device script `script` unless a cancel came first; false
    // (nothing started) when cancelled.
    bool startScript(QProcess &process, const char *script, const QStringList &arguments);
    bool hasNtpTime();

    std::atomic<bool> m_cancelled{false};
    Settings *m_settings;
    SystemControl *m_systemControl;
    NtpClient m_ntpClient;
    std::mutex m_ntpTimeLock;
    std::unique_ptr<QDateTime> m_ntpTime; // under m_ntpTimeLock
    MailLimits m_limits;
};
