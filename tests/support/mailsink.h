#pragma once
// The SMTP sink platform/mailsink/vyx-mailsink as a test fixture: started on
// a free loopback port with its mails in `folder`, stopped by its process id.
// Also puts the device script stand-ins into a test root.

#include "serverprocess.h"
#include "temproot.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vyx::test {

struct SunkMail
{
    QString folder;
    QJsonObject record; // mail_from, rcpt_tos, user, subject, from, to, body

    QByteArray message() const;
    QByteArray attachment(const QString &name) const;
    QStringList attachments() const;
};

struct MailSinkOptions
{
    QString user; // non-empty: AUTH required with user and password
    QString password;
    int stallDataSeconds = 0;
};

class MailSink
{
public:
    explicit MailSink(const QString &folder, const MailSinkOptions &options = MailSinkOptions());
    ~MailSink();
    MailSink(const MailSink &) = delete;
    MailSink &operator=(const MailSink &) = delete;

    // 0 when the sink did not start.
    quint16 port() const { return m_port; }
    // The complete mails so far, oldest first.
    QList<SunkMail> mails() const;

private:
    QString m_folder;
    vyx::test::ServerProcess m_process;
    quint16 m_port = 0;
};

// Copies the device scripts `names` of platform/rundata/etc into the root's /etc.
bool installStandIns(const TempRoot &root, const QStringList &names);
// The mail script stand-ins.
bool installMailStandIns(const TempRoot &root);
// The WLAN script stand-ins, acting on the root's /wlansim, and the ping
// stand-in in the root's /standin-bin (to be put first on PATH).
bool installWlanStandIns(const TempRoot &root);
// The workshop WLAN of the program tests: a WPA network that the WLAN
// stand-ins find and whose DHCP answers.
inline constexpr char WORKSHOP_WLAN_SSID[] = "Werkstatt";
inline constexpr char WORKSHOP_WLAN_PASSPHRASE[] = "werkstatt2024";
// The WLAN stand-ins with the workshop WLAN as their one network.
bool provideWorkshopWlan(const TempRoot &root);
// The maker's service as the default-mail stand-in plays it: relay on
// 127.0.0.1:relayPort, registered `devices`, a fixed service date (yyyy-MM-dd)
// or, when empty, today's UTC date.
void writeMailService(const TempRoot &root, quint16 relayPort, const QStringList &devices,
                      const QString &date = QString());

} // namespace vyx::test
