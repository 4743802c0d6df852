/*
 * Starts the sink as a child process, takes its port from the first line it prints, and reads the
 * received mails from the folder it was given: one subfolder per mail, with mail.json, message.eml
 * and attachments, read afresh on each call. The remaining functions fill a TempRoot with script
 * copies and small settings files. The sink program and the scripts are both found through
 * VYX_SOURCE_DIR, which must be set before either is used.
 */
#include "mailsink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <signal.h>

namespace vyx::test {

namespace {

QString sourceFile(const QString &relative)
{
    return QString::fromLocal8Bit(qgetenv("VYX_SOURCE_DIR")) + QLatin1Char('/') + relative;
}

QByteArray readAll(const QString &path)
{
    // A missing file and an empty one look the same to the caller: both give an empty array.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray SunkMail::message() const
{
    return readAll(folder + "/message.eml");
}

QByteArray SunkMail::attachment(const QString &name) const
{
    return readAll(folder + "/attachments/" + name);
}

QStringList SunkMail::attachments() const
{
    return QDir(folder + "/attachments").entryList(QDir::Files, QDir::Name);
}

MailSink::MailSink(const QString &folder, const MailSinkOptions &options)
    : m_folder(folder)
{
    // Port 0 lets the system choose a free port, so tests running side by side do not collide.
    QStringList arguments{"--dir", folder, "--port", "0"};
    if (!options.user.isEmpty())
        arguments << "--user" << options.user << "--password" << options.password;
    if (options.stallDataSeconds > 0)
        arguments << "--stall-data" << QString::number(options.stallDataSeconds);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(sourceFile("platform/mailsink/vyx-mailsink"), arguments);
    // Each wait lasts up to 10 s and the loop ends on a full line, a time-out or the sink's exit.
    // Stopping at the first bytes instead could read "543" from "54321\n".
    while (m_process.waitForReadyRead(10000) && !m_process.canReadLine()) {
    }
    // An empty or non-numeric line converts to 0, the value that port() reports for a failed
    // start.
    m_port = quint16(m_process.readLine().trimmed().toUInt());
}

MailSink::~MailSink()
{
    // The state check matters: processId() is 0 once the sink has ended, and kill(0, ...) would
    // signal the test's whole process group.
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // A sink still running after 5 s is killed when m_process is destroyed.
        m_process.waitForFinished(5000);
    }
}

QList<SunkMail> MailSink::mails() const
{
    QList<SunkMail> mails;
    // The order rests on the folder names, sorted as text, where "10" comes before "9".
    const QStringList names = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString folder = m_folder + QLatin1Char('/') + name;
        // An unreadable or invalid mail.json still yields an entry, with an empty record.
        mails << SunkMail{folder, QJsonDocument::fromJson(readAll(folder + "/mail.json")).object()};
    }
    return mails;
}

bool installStandIns(const TempRoot &root, const QStringList &names)
{
    const QString target = QString::fromStdString(root.mkdir("/etc"));
    for (const QString &name : names) {
        const QString to = target + QLatin1Char('/') + name;
        // QFile::copy refuses to overwrite, so an older copy has to go first for a repeated call
        // to succeed.
        QFile::remove(to);
        if (!QFile::copy(sourceFile(QStringLiteral("platform/rundata/etc/") + name), to))
            return false;
    }
    return true;
}

bool installMailStandIns(const TempRoot &root)
{
    return installStandIns(root, {"wifi_sendMail.sh", "wifi_sendMailAuto.sh", "wifi_sendMailAbort.sh",
                                  "wifi_sendMailAutoAbort.sh", "vyx_mailsend.py"});
}

bool installWlanStandIns(const TempRoot &root)
{
    if (!installStandIns(root, {"wifi_sim.sh", "wifi_control.sh", "wifi_getListOfAccessPoints.sh",
                                "wifi_connect.sh", "wifi_status.sh"}))
        return false;
    const QString ping = QString::fromStdString(root.mkdir("/standin-bin")) + QStringLiteral("/ping");
    QFile::remove(ping);
    return QFile::copy(sourceFile(QStringLiteral("platform/rundata/standin-bin/ping")), ping);
}

bool provideWorkshopWlan(const TempRoot &root)
{
    if (!installWlanStandIns(root))
        return false;
    root.write("/wlansim/networks", std::string("wpa\t") + WORKSHOP_WLAN_PASSPHRASE + '\t' + WORKSHOP_WLAN_SSID + '\n');
    root.write("/wlansim/dhcp", "ok 127.0.0.1\n");
    return true;
}

void writeMailService(const TempRoot &root, quint16 relayPort, const QStringList &devices, const QString &date)
{
    // The number fills %1 first; devices and date then go in together, so a "%3" inside a device
    // name stays as it is. Devices A1 and B2 give "devices = A1,B2".
    root.write("/etc/mailservice.conf", QStringLiteral("[service]\nrelay_host = 127.0.0.1\nrelay_port = %1\n"
                                                       "sender = service@vyx-mail.invalid\ndevices = %2\ndate = %3\n")
                                                .arg(relayPort)
                                                .arg(devices.join(','), date)
                                                .toStdString());
}

} // namespace vyx::test
