/*
 * Appends time-stamped, levelled lines about WLAN events to one log file and reads its tail back
 * for display. The logging methods turn numeric result codes into text and pass it to write(),
 * which does the file work under a mutex. State shared by all instances holds that mutex and the
 * prefix naming the current attempt, so setConnectString() has to run before the results of an
 * attempt are logged. Appending never shortens the file; initLogFile() cuts it down when called,
 * and wifiLog() shows an even shorter tail.
 */
#include "vyx5networklogger.h"

#include "csyslogger.h"
#include "inetworksettings.h"
#include "mountpoint.h"
#include "qdevicepath.h"
#include "safewrite.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

namespace {

// Line count the file is cut to by initLogFile(); between two trims it may grow beyond this.
constexpr int kKeptLines = 250;
constexpr int kShownLines = 100;

// One instance serves every logger object, so a prefix set through one appears in results logged
// through another. The two attempt fields are used without the lock and therefore must stay on the
// GUI thread.
struct LogState
{
    // Guards every access to the file: each write, the trim and each read.
    std::mutex m_writelock;
    // Prefix of the connection-result and missing-setting lines (GUI thread).
    std::string m_ConnectString;
    // The current attempt is a connection test (GUI thread).
    bool m_Testing = false;
};

// Function-local, so it is ready for writers that run before main's objects.
LogState &state()
{
    static LogState s;
    return s;
}

QString logPath()
{
    return vyx::qDevicePath(QStringLiteral("/mnt/sdcard/.vyx5/log/wifi.log"));
}

// Local time with a trailing blank that separates it from the level word. tm_year counts from 1900
// and tm_mon from 0, hence the additions: January is 0 and prints as 01. localtime_r fills a
// caller-owned struct, so the call shares no static buffer with other threads.
std::string timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Each word is five characters long including its blank, so the texts line up in the file. A level
// outside 0 to 2 yields no word, and the line is still written.
const char *levelWord(int level)
{
    static const char *const words[] = {"OKAY ", "WARN ", "FAIL "};
    return level >= 0 && level < 3 ? words[level] : "";
}

// A line that was meant for the file and is lost goes to the system log.
void reportLostLine(const char *reason)
{
    CSysLogger::log("Vyx5NetworkController: Cannot write wifi log file. Exception: %s", reason);
}

// Uses the locale's encoding, matching the fromLocal8Bit() with which readLogFile() decodes the
// file.
std::string local8(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

Vyx5NetworkLogger::Vyx5NetworkLogger(QObject *parent)
    : QObject(parent)
{
}

Vyx5NetworkLogger::~Vyx5NetworkLogger() = default;

// Takes the non-recursive mutex itself, so it must not be called by code that already holds it.
void Vyx5NetworkLogger::write(int level, const std::string &text)
{
    std::lock_guard<std::mutex> lock(state().m_writelock);
    // Read under the lock, so the stamps run in file order.
    const QByteArray line = QByteArray::fromStdString(timeStamp() + levelWord(level) + text + "\n");
    QFile file(logPath());
    // Without the card the line (and the folder chain) would land on the root
    // file system, hidden under the mount point once the card is in.
    if (!vyx::storageMounted(file.fileName().toStdString())) {
        reportLostLine("no SD card mounted");
        return;
    }
    // Nothing else creates the log folder on a fresh SD card.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // One write call per line: O_APPEND keeps it whole even beside other writers.
    if (file.write(line) != line.size() || !file.flush())
        reportLostLine(file.errorString().toUtf8().constData());
}

void Vyx5NetworkLogger::logInfo(const std::string &text)
{
    write(0, text);
}

// Stays in force until the next call. With test true and the SSID "Home", later results start with
// "Test Connection to 'Home': ".
void Vyx5NetworkLogger::setConnectString(bool test, const std::string &ssid)
{
    LogState &s = state();
    s.m_Testing = test;
    s.m_ConnectString = (test ? "Test Connection to '" : "Connecting to '") + ssid + "': ";
}

// The meaning of `detail` depends on the code: a return or error code as text, an encryption type,
// or unused. Unknown codes write nothing.
void Vyx5NetworkLogger::logConnectionResult(int code, const std::string &detail)
{
    const LogState &s = state();
    // Failure is the default level; only success, an existing connection and an aborted test lower
    // it.
    int level = 2;
    std::string text;
    switch (code) {
    case 0:
    // In a test, code 0 gives true != false and is dropped, while code 1 gives true != true and is
    // logged as "Success". Outside a test it is the other way round.
    case 1:
        // 0 reports a connection, 1 a connection test: each only in its own mode.
        if (s.m_Testing != (code == 1))
            return;
        level = 0;
        text = "Success";
        break;
    case 2:
        level = 1;
        text = "Connection already established";
        break;
    case 3:
        text = "Unknown wifi encryption type: " + detail;
        break;
    case 4:
        text = detail == "-1" ? std::string("Error configuring connection: Invalid arguments")
                              : "Error configuring connection. Return code: " + detail;
        break;
    case 5:
        text = "Error running configuration script. Return code: " + detail;
        break;
    case 6:
        text = "Timout configuring connection. Maybe wrong passphrase";
        break;
    case 7:
        text = "Unable to start Wifi controller. Error code: " + detail;
        break;
    case 8:
        text = "Error running Wifi controller script. Return code: " + detail;
        break;
    case 9:
        // Compared as text, so "1" matches but "01" would fall through to the generic message that
        // quotes the code.
        if (detail == "1")
            text = "Error establishing connection: Invalid arguments";
        else if (detail == "2")
            text = "Error establishing connection: Empty passphrase";
        else if (detail == "3")
            text = "Error establishing connection: Invalid passphrase (maybe too short)";
        else if (detail == "4")
            text = "Error establishing connection: Wrong passphrase";
        else
            text = "Error establishing connection. Code: " + detail;
        break;
    case 10:
        text = "Error running establishing script. Return code: " + detail;
        break;
    case 11:
        text = "No response from server. Return code: " + detail;
        break;
    case 12:
        text = "Error running test script. Return code: " + detail;
        break;
    case 13:
        level = 1;
        text = "Aborted connection test";
        break;
    default:
        return;
    }
    write(level, s.m_ConnectString + text);
}

// Codes count from 1 in the order of the table: 3 picks texts[2], the missing password. Inserting
// an entry in the middle would shift the meaning of every later code.
void Vyx5NetworkLogger::logMissingSetting(int code)
{
    static const char *const texts[] = {"Settings: missing SSID",       "Settings: missing encryption",
                                        "Settings: missing password",   "Settings: missing IP address",
                                        "Settings: missing Netmask",    "Settings: missing standard gateway",
                                        "Settings: missing favored DNS"};
    if (code < 1 || code > 7)
        return;
    write(2, state().m_ConnectString + texts[code - 1]);
}

// Writes everything as one line. `settings` is dereferenced without a check and must not be null.
void Vyx5NetworkLogger::logSettings(const INetworkSettings *settings, bool load)
{
    std::string line = load ? "Settings: Load" : "Setting: Save";
    line += " SSID: '" + local8(settings->wlanSSID()) + "'";
    // Any nonzero value counts as DHCP; the address fields are then not read.
    if (settings->useDHCP() != 0) {
        line += " Using DHCP";
    } else {
        line += " IP-Address: " + local8(settings->ipAddr());
        line += " Netmask: " + local8(settings->netmask());
        line += " StdGateway: " + local8(settings->stdGateway());
        line += " FavoredDNS: " + local8(settings->favoredDns());
        line += " OptionalDns: " + local8(settings->optionalDns());
        line += " Encryption: " + local8(settings->wlanEnc());
        if (!settings->sftpServer().isEmpty())
            line += " Server: " + settings->sftpServer().toStdString();
    }
    write(0, line);
}

// `detail` is used only by codes 0, 4 and 5. Code 4 puts a blank before it only when there is one,
// so the message has no trailing blank.
void Vyx5NetworkLogger::logScanResult(int code, const std::string &detail)
{
    switch (code) {
    case -1:
        write(0, "Scanning: Access point scanning aborted");
        break;
    case 0:
        write(0, "Scanning: Found the following access points: " + detail);
        break;
    case 1:
        write(1, "Scanning: No access points found");
        break;
    case 2:
        write(2, "Scanning: Access point scanning returned with error. WIFI Interface is down");
        break;
    case 3:
        write(2, "Scanning: Access point scanning returned with error. Invalid arguments");
        break;
    case 4:
        write(2, "Scanning: XmlReader parser encountered error" + (detail.empty() ? std::string() : " " + detail));
        break;
    case 5:
        write(2, "Scanning: Failed executing access point script, Return value: " + detail);
        break;
    default:
        break;
    }
}

void Vyx5NetworkLogger::initLogFile()
{
    // Held from reading until the file is replaced; a line appended in between would otherwise be
    // missing from the new content. For the same reason a failure below goes to the system log, as
    // write() would block on this lock.
    std::lock_guard<std::mutex> lock(state().m_writelock);
    const QString path = logPath();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    // "a\nb\n" splits into "a", "b" and an empty part; an empty file gives one empty part.
    // Removing that part leaves two lines and none.
    QByteArrayList lines = in.readAll().split('\n');
    in.close();
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() <= kKeptLines)
        return;

    // Whole or not at all: a full card or a crash leaves the old log instead
    // of a truncated one.
    QByteArray kept;
    // With 300 lines the loop runs from 50 to 299, so the newest 250 survive in their old order.
    for (int i = lines.size() - kKeptLines; i < lines.size(); ++i)
        kept += lines[i] + '\n';
    std::string cause;
    if (!vyx::writeFileSafely(QFile::encodeName(path).toStdString(), kept.toStdString(), cause))
        CSysLogger::log("Vyx5NetworkController: Cannot initialize wifi log file. Exception: %s", cause.c_str());
}

// Rebuilds m_wifiLog from the file on each call. An unreadable file clears it and returns false,
// while an empty file returns true with an empty text.
bool Vyx5NetworkLogger::readLogFile()
{
    std::deque<QByteArray> kept;
    {
        std::lock_guard<std::mutex> lock(state().m_writelock);
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly)) {
            m_wifiLog.clear();
            return false;
        }
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            // Blank lines do not use up places among the shown ones, though the trim counts them.
            if (line.isEmpty())
                continue;
            kept.push_back(line);
            // Dropping the oldest line as soon as there are 101 keeps memory small however long
            // the file has grown.
            if (kept.size() > kShownLines)
                kept.pop_front();
        }
    }
    // Joined after the lock is released, since `kept` is local and writers need not wait for it.
    QByteArray text;
    for (const QByteArray &line : kept)
        text += line + '\n';
    m_wifiLog = QString::fromLocal8Bit(text);
    return true;
}

// Reads the file afresh each time, so the result includes lines written since the last call.
QString Vyx5NetworkLogger::wifiLog()
{
    return readLogFile() ? m_wifiLog : QStringLiteral("Cannot read wifi.log");
}
