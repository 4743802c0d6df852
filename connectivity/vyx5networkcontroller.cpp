/*
 * Drives the WLAN interface through shell scripts run as child processes and reports each outcome
 * by signal and log entry. A connect checks the settings, brings the interface up and starts the
 * connect script; its success starts the configuration script, and only that one's success sets
 * the connected state. Switching off runs its scripts one after another from the event loop, and a
 * connect asked for meanwhile waits until they have ended. A scan's output is read from its
 * process as XML and fills the model. Short queries and bringing the interface up block the caller
 * for a limited time.
 */
#include "vyx5networkcontroller.h"

#include "msgcatalogue.h"
#include "qdevicepath.h"
#include "settings.h"
#include "vyx5accesspointmodel.h"
#include "vyx5networklogger.h"

#include <QDebug>
#include <QMetaEnum>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Every script gets this interface as its first argument, except that the calls through bash put
// the script's path before it.
const char kInterface[] = "mlan0";
const char kControlScript[] = "/etc/wifi_control.sh";
const char kScanScript[] = "/etc/wifi_getListOfAccessPoints.sh";
const char kConnectScript[] = "/etc/wifi_connect.sh";
const char kStatusScript[] = "/etc/wifi_status.sh";

// The constants above are not used directly: each start passes its path through here.
QString script(const char *devicePath)
{
    return vyx::qDevicePath(QString::fromLatin1(devicePath));
}

// "bash <script> mlan0 <argument>" as program and arguments.
QStringList bashArguments(const char *devicePath, const char *argument)
{
    return {script(devicePath), QString::fromLatin1(kInterface), QString::fromLatin1(argument)};
}

// For log and console, which take bytes in the system's encoding; characters it lacks are
// replaced. The scripts get the original QString.
std::string local8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

std::string number(int value)
{
    return std::to_string(value);
}

const char *exitStatusName(QProcess::ExitStatus status)
{
    return QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(status);
}

// A host name that ping can only take as its target: letters, digits, "."
// and "-", beginning with a letter or digit (never an option).
bool isPlainHost(const QString &host)
{
    // Static, so the pattern is compiled once. "-f" fails at its first character; an empty text
    // and an IPv6 address with colons do not match either.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,254}$"));
    return plain.match(host).hasMatch();
}

// Kills a process that still runs and reaps it.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // waitForFinished delivers the process's signals from inside this call. A caller whose
    // handlers must not run has to disconnect them first, as the destructors do. The wait ends
    // after one second at the latest.
    process.kill();
    process.waitForFinished(1000);
}

// Kills a running step's process, noting `note` (when given) in the debug
// stream; false when it was not running. Its handlers then report the kill.
bool killRunning(QProcess &process, const char *note)
{
    if (process.state() == QProcess::NotRunning)
        return false;
    if (note)
        qDebug() << note;
    // Unlike stop(), this does not wait: the handlers run later, from the event loop, after the
    // caller has finished its own steps.
    process.kill();
    return true;
}

// Runs a short script and waits for it; one that does not end in time is
// killed (false).
bool runWaiting(QProcess &process, const QStringList &arguments, int timeoutMs)
{
    process.start(QStringLiteral("bash"), arguments);
    // True means only that the process ended in time, whatever its exit code. A script that could
    // not be started gives false as well.
    if (process.waitForFinished(timeoutMs))
        return true;
    stop(process);
    return false;
}

// Whether `list` ends with `tail`.
bool endsWith(const QList<QStringList> &list, const QList<QStringList> &tail)
{
    // The size is compared first, as the subtraction would otherwise point before the beginning.
    // {A, B, C} ends with {B, C} but not with {A, B}; an empty tail always matches.
    return tail.size() <= list.size() && std::equal(tail.begin(), tail.end(), list.end() - tail.size());
}

} // namespace

// Both ways a step can end, finished or failed to start, lead to next(), which keeps the sequence
// going without a caller waiting.
ScriptSequence::ScriptSequence(std::function<void()> done) : m_done(std::move(done))
{
    // A coarse timer may end a step up to 5 % before its limit.
    m_limit.setTimerType(Qt::PreciseTimer);
    m_limit.setSingleShot(true);
    // The kill makes the process emit finished, so a step that overruns its limit is followed by
    // the next one instead of ending the sequence.
    QObject::connect(&m_limit, &QTimer::timeout, [this] { m_process.kill(); });
    // Exit code and status are ignored: a failed "disconnect" does not keep "down" from running.
    QObject::connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), [this] {
        m_limit.stop();
        next();
    });
    // A step that cannot start has no finished signal; the next one runs
    // from the event loop, never inside start().
    QObject::connect(&m_process, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        // A crash or kill also raises errorOccurred, but finished follows it. Handling it here too
        // would call next() twice for one step.
        if (error != QProcess::FailedToStart)
            return;
        m_limit.stop();
        QTimer::singleShot(0, &m_process, [this] { next(); });
    });
}

// A step still running is killed; `done` no longer runs.
ScriptSequence::~ScriptSequence()
{
    // Disconnected before the kill, since stop() would otherwise deliver finished from within and
    // start the next step during destruction.
    m_process.disconnect();
    stop(m_process);
}

void ScriptSequence::start(const QList<QStringList> &steps, int limitMs)
{
    // For the steps still to start: setting an active timer's interval
    // would start the running step's limit anew.
    m_limitMs = limitMs;
    // The flag, not the process state, tells whether a sequence is under way: between a failed
    // start and the next step no process runs.
    if (!m_running) {
        m_running = true;
        m_steps = steps;
        next();
        return;
    }
    // Avoids queueing the same work twice. With "disconnect" running and "down" queued, another
    // request for {disconnect, down} adds nothing. With only "down" running, the same request is
    // appended, giving down, disconnect, down.
    if (!endsWith(QList<QStringList>{m_current} + m_steps, steps))
        m_steps += steps;
}

void ScriptSequence::finishNow()
{
    // Cleared before the kill: finished arrives inside stop(), and next() then finds no step left,
    // so `done` usually runs before finishNow returns.
    m_steps.clear();
    stop(m_process);
}

void ScriptSequence::next()
{
    if (m_steps.isEmpty()) {
        // Reset before the callback, so that `done` may begin a new sequence with start().
        m_running = false;
        m_done();
        return;
    }
    // Kept as the running step, because start() compares new requests with it and the queue
    // together.
    m_current = m_steps.takeFirst();
    qDebug().noquote() << "call: bash" << m_current.join(QLatin1Char(' '));
    m_process.start(QStringLiteral("bash"), m_current);
    // Started after the script, so that it never runs less than its limit.
    m_limit.start(m_limitMs);
}

// Turns each \x with two hex digits into the byte they name, working on bytes because one
// character may be spread over several escapes. "Caf\xc3\xa9" becomes "Caf" followed by the bytes
// C3 and A9, which the caller then decodes as UTF-8.
QByteArray unescapeSsid(const QByteArray &escaped)
{
    QByteArray result;
    int i = 0;
    while (i < escaped.size()) {
        // The length test keeps the two digits inside the array. An escape cut at the end, such as
        // "\x4", fails it and is copied as it stands.
        if (escaped.at(i) == '\\' && i + 1 < escaped.size() && escaped.at(i + 1) == 'x' && i + 3 < escaped.size()) {
            if (std::isxdigit(static_cast<unsigned char>(escaped.at(i + 2)))
                && std::isxdigit(static_cast<unsigned char>(escaped.at(i + 3)))) {
                // "c3" is read as 195 and stored as one byte; i then skips all four characters of
                // the escape.
                result.append(char(escaped.mid(i + 2, 2).toInt(nullptr, 16)));
                i += 4;
            } else {
                // Without two hex digits only the backslash is dropped: "\xZZ" becomes "xZZ", as
                // the next rounds copy the rest.
                i += 1;
            }
            continue;
        }
        result.append(escaped.at(i));
        ++i;
    }
    return result;
}

// The processes are members used again for each run, and QProcess refuses to start one that is
// still running. Each has a pair of handlers: one for its end, one for errors such as a failed
// start or a crash.
Vyx5NetworkController::Vyx5NetworkController(Vyx5AccessPointModel *model, Settings *settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_model(model), m_switchOff([this] { switchedOff(); })
{
    // Precise, as a coarse timer may end a script up to 5 % before its limit.
    for (QTimer *timer : {&m_configureTimer, &m_testTimer}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
    }
    connect(&m_configureTimer, &QTimer::timeout, this, &Vyx5NetworkController::abortTimeOutConfiguringConnection);
    connect(&m_testTimer, &QTimer::timeout, this, &Vyx5NetworkController::abortTestingConnection);

    connect(&m_scanProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &Vyx5NetworkController::scanForAccessPointsCmdFinished);
    connect(&m_scanProcess, &QProcess::errorOccurred, this, &Vyx5NetworkController::scanForAccessPointsCmdError);
    connect(&m_connectProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &Vyx5NetworkController::establishConnectionCmdFinished);
    connect(&m_connectProcess, &QProcess::errorOccurred, this, &Vyx5NetworkController::establishConnectionCmdError);
    connect(&m_configureProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &Vyx5NetworkController::configureConnectionCmdFinished);
    connect(&m_configureProcess, &QProcess::errorOccurred, this, &Vyx5NetworkController::configureConnectionCmdError);
    connect(&m_testProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &Vyx5NetworkController::testingCmdFinished);
    connect(&m_testProcess, &QProcess::errorOccurred, this, &Vyx5NetworkController::testingCmdError);
    connect(&m_upProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &Vyx5NetworkController::enableWifiInterfaceCmdFinished);
    connect(&m_upProcess, &QProcess::errorOccurred, this, &Vyx5NetworkController::enableWifiInterfaceCmdError);

    Vyx5NetworkLogger::initLogFile();
}

// Scripts still running are killed; their handlers no longer run.
Vyx5NetworkController::~Vyx5NetworkController()
{
    for (QProcess *process : {&m_scanProcess, &m_connectProcess, &m_configureProcess, &m_testProcess, &m_upProcess}) {
        // Cut off before the kill, because stop() delivers signals while it waits, which would
        // reach a controller already being destroyed. With five processes the waits add up to five
        // seconds at most.
        process->disconnect(this);
        stop(*process);
    }
}

void Vyx5NetworkController::setIsWifiConnected(bool connected)
{
    // Repeated calls with the same value send no signal. The member is set before the signal, so a
    // slot that reads it back gets the new state.
    if (m_isWifiConnected == connected)
        return;
    m_isWifiConnected = connected;
    emit isWifiConnectedChanged(connected);
}

bool Vyx5NetworkController::enableWifiInterface()
{
    // A "down" still running or queued would take the interface down again after the script below
    // has brought it up.
    if (m_switchOff.isRunning()) {
        qDebug() << "switching the wifi off cut short: the interface goes up";
        m_switchOff.finishNow();
    }
    // Its two handlers run inside the wait and write the log. The return value tells only that the
    // script ended in time, not its exit code.
    m_upProcess.start(QStringLiteral("bash"), bashArguments(kControlScript, "up"));
    if (m_upProcess.waitForFinished(m_timeouts.queryMs))
        return true;
    // A script left running would make the next start fail.
    stop(m_upProcess);
    return false;
}

bool Vyx5NetworkController::disableWifiInterface()
{
    // The state changes at once, ahead of the script, which runs in the background; the return
    // value therefore says nothing about its success.
    setIsWifiConnected(false);
    switchOff({"down"});
    return true;
}

int Vyx5NetworkController::scanForAccessPoints()
{
    // The reader is tied to the process itself: parseAccessPointList later takes the XML from the
    // output the process has buffered. Setting the device also resets the reader from an earlier
    // scan. The outcome comes by signal, so the return value is always 0.
    m_xml.setDevice(&m_scanProcess);
    m_scanProcess.start(QStringLiteral("bash"), {script(kScanScript), QString::fromLatin1(kInterface)});
    return 0;
}

void Vyx5NetworkController::abortScanForAccessPoints()
{
    if (!killRunning(m_scanProcess, nullptr))
        return;
    m_xml.clear();
    Vyx5NetworkLogger::logScanResult(-1, "");
}

void Vyx5NetworkController::connectWifi()
{
    connectWifi(false);
}

void Vyx5NetworkController::connectWifi(bool test)
{
    Vyx5NetworkLogger::setConnectString(test, local8Bit(m_settings->wlanSSID()));
    // No script runs in this case, but a waiting view gets the same two signals, in the same
    // order, as from a real connect.
    if (m_isWifiConnected) {
        emit connectionEstablished();
        emit connectionConfigured();
        Vyx5NetworkLogger::logConnectionResult(2, "");
        return;
    }
    const int missing = m_settings->checkNetworkSettings();
    if (missing != 0) {
        Vyx5NetworkLogger::logMissingSetting(missing);
        return;
    }
    // Its down script would end what this connect begins.
    if (m_switchOff.isRunning()) {
        // Holds the waiting request together with its test flag; a later connect replaces it, so
        // at most one is carried out after the switch-off.
        m_connectAfterSwitchOff = test;
        return;
    }
    // A view waits for an outcome: an interface that does not come up is one.
    if (!enableWifiInterface()) {
        emit connectionError(APConnectionFailed);
        return;
    }
    establishConnection();
}

void Vyx5NetworkController::disableWifi()
{
    // A connect script left running could succeed later and start the configuration of an
    // interface that is being switched off.
    abortEstablishingConnection();
    abortConfiguringConnection();
    // Drops a connect still waiting for an earlier switch-off, so that the latest wish, off, wins.
    m_connectAfterSwitchOff.reset();
    setIsWifiConnected(false);
    switchOff({"disconnect", "down"});
}

void Vyx5NetworkController::switchOff(std::initializer_list<const char *> arguments)
{
    // Home, leaving a page and the end of a scan call this: the screen must
    // not wait for scripts that hang.
    QList<QStringList> steps;
    for (const char *argument : arguments)
        steps << bashArguments(kControlScript, argument);
    // The limit counts for each step by itself, so "disconnect" and "down" together may take twice
    // as long.
    m_switchOff.start(steps, m_timeouts.queryMs);
}

void Vyx5NetworkController::switchedOff()
{
    if (!m_connectAfterSwitchOff)
        return;
    // Not inside a caller that cut the switch-off short; a disableWifi in
    // between drops the waiting connect.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the event loop ran in between. If a new switch-off has begun, the
        // request stays stored and its end calls switchedOff once more.
        if (!m_connectAfterSwitchOff || m_switchOff.isRunning())
            return;
        const bool test = *m_connectAfterSwitchOff;
        m_connectAfterSwitchOff.reset();
        connectWifi(test);
    });
}

void Vyx5NetworkController::abortEstablishingConnection()
{
    killRunning(m_connectProcess, "Aborting wifi connection");
}

void Vyx5NetworkController::abortTimeOutConfiguringConnection()
{
    // Set before the kill, so that configureConnectionCmdError, which runs when the kill is
    // reported, logs a timeout and not a crash.
    m_configureTimedOut = true;
    abortConfiguringConnection();
}

void Vyx5NetworkController::abortConfiguringConnection()
{
    killRunning(m_configureProcess, "aborting wifi connection configuration");
}

void Vyx5NetworkController::testConnection()
{
    QString host = m_settings->sftpServer();
    if (host.isEmpty())
        host = QString::fromLatin1(SC_UPDATE_DEFAULT_SERVER);
    // -w2 makes ping give up after two seconds, -q leaves only its summary; m_testTimer limits the
    // process as a whole.
    const QStringList arguments{host, QStringLiteral("-w2"), QStringLiteral("-q")};
    qDebug().noquote() << "call: ping" << arguments.join(QLatin1Char(' '));
    Vyx5NetworkLogger::setConnectString(true, local8Bit(m_settings->wlanSSID()));
    // A server setting must never become options of ping.
    if (!isPlainHost(host)) {
        Vyx5NetworkLogger::logConnectionResult(12, "0");
        emit connectionError(ServerAccessFailed);
        return;
    }
    // Started without a shell, so the host reaches ping as one argument.
    m_testProcess.start(QStringLiteral("ping"), arguments);
    m_testTimer.start(m_timeouts.testMs);
}

void Vyx5NetworkController::abortTestingConnection()
{
    if (killRunning(m_testProcess, "aborting wifi connection test"))
        Vyx5NetworkLogger::logConnectionResult(13, "");
}

QString Vyx5NetworkController::getCurrentIP()
{
    return status("ip");
}

QString Vyx5NetworkController::getMacAddress()
{
    return status("mac");
}

bool Vyx5NetworkController::isWifiInterfaceUp()
{
    // A query that times out gives an empty text and so counts as not up. Like the other two
    // queries, this blocks the caller for up to queryMs.
    return status("state") == QLatin1String("up");
}

void Vyx5NetworkController::scanForAccessPointsCmdFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug() << "scan finished";
    if (exitStatus == QProcess::NormalExit && exitCode == 0) {
        // The parser writes its own log entry, for an empty list too, which counts as a successful
        // scan; only broken XML gives the error signal.
        if (parseAccessPointList())
            emit accessPointListUpdated();
        else
            emit accessPointScanError();
    } else {
        // Exit code 1 is logged as 3; any other failure, a crash included, as 2.
        const bool badArguments = exitStatus == QProcess::NormalExit && exitCode == 1;
        Vyx5NetworkLogger::logScanResult(badArguments ? 3 : 2, "");
        emit accessPointScanError();
    }
    // Detaches the reader from the process and drops what it holds, after the parser has finished
    // with both.
    m_xml.clear();
}

void Vyx5NetworkController::scanForAccessPointsCmdError(QProcess::ProcessError error)
{
    Vyx5NetworkLogger::logScanResult(5, number(error));
    m_xml.clear();
    emit accessPointScanError();
}

void Vyx5NetworkController::establishConnectionCmdFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug().nospace() << "connection command finished: ExitCode:" << exitCode
                       << " ExitStatus:" << exitStatusName(exitStatus);
    // A crash or kill has already been reported through establishConnectionCmdError, as QProcess
    // raises errorOccurred before finished; going on would report it twice.
    if (exitStatus != QProcess::NormalExit)
        return;
    if (exitCode == 0) {
        emit connectionEstablished();
        // The second stage: the access point has accepted the device, but the connected state is
        // set only when the address has been configured.
        configureConnection();
        return;
    }
    std::printf("Vyx5NetworkController, Error: connection script failed with exit code: %d\n", exitCode);
    Vyx5NetworkLogger::logConnectionResult(9, number(exitCode));
    emit connectionError(APConnectionFailed);
}

void Vyx5NetworkController::establishConnectionCmdError(QProcess::ProcessError error)
{
    Vyx5NetworkLogger::logConnectionResult(10, number(error));
    std::printf("Failed connecting to access point, QProcess return value: %d\n", int(error));
    emit connectionError(APConnectionFailed);
}

void Vyx5NetworkController::configureConnectionCmdFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug() << "configuration command finished";
    // As for the connect script, the error handler has already dealt with a crash and has stopped
    // the timer.
    if (exitStatus != QProcess::NormalExit)
        return;
    m_configureTimer.stop();
    if (exitCode != 0) {
        // The views wait for an outcome; the script's code tells the log why.
        Vyx5NetworkLogger::logConnectionResult(4, number(exitCode));
        emit connectionError(ConfigurationFailed);
        return;
    }
    // Receivers of connectionConfigured still read IsWifiConnected false.
    emit connectionConfigured();
    Vyx5NetworkLogger::logConnectionResult(0, "");
    setIsWifiConnected(true);
}

void Vyx5NetworkController::configureConnectionCmdError(QProcess::ProcessError error)
{
    m_configureTimer.stop();
    // Tells the kill by m_configureTimer, logged as 6, from any other failure, logged as 5 with
    // its error number. The flag is cleared so that a later failure is not taken for a timeout.
    if (m_configureTimedOut) {
        Vyx5NetworkLogger::logConnectionResult(6, "");
        m_configureTimedOut = false;
    } else {
        Vyx5NetworkLogger::logConnectionResult(5, number(error));
    }
    std::printf("Failed running configuration script. Return code: %d\n", int(error));
    emit connectionError(ConfigurationFailed);
}

void Vyx5NetworkController::testingCmdFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug() << "testing command finished";
    // Stopped first, so that the limit of this test cannot strike a later one.
    m_testTimer.stop();
    if (exitStatus == QProcess::NormalExit && exitCode == 0) {
        Vyx5NetworkLogger::logConnectionResult(1, "");
        emit connectionTestOk();
        return;
    }
    Vyx5NetworkLogger::logConnectionResult(11, number(exitCode));
    std::printf("Testing server access returned with exit code: %d\n", exitCode);
    emit connectionError(ServerAccessFailed);
}

void Vyx5NetworkController::testingCmdError(QProcess::ProcessError error)
{
    m_testTimer.stop();
    Vyx5NetworkLogger::logConnectionResult(12, number(error));
    std::printf("failed connection test, QProcess return value: %d\n", int(error));
    emit connectionError(ServerAccessFailed);
}

// Logs only, without a signal: connectWifi, which waits for this script, decides what the views
// are told.
void Vyx5NetworkController::enableWifiInterfaceCmdFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus != QProcess::NormalExit || exitCode != 0)
        Vyx5NetworkLogger::logConnectionResult(7, number(exitCode));
}

void Vyx5NetworkController::enableWifiInterfaceCmdError(QProcess::ProcessError error)
{
    // Also reached when enableWifiInterface kills a script that overran its limit.
    Vyx5NetworkLogger::logConnectionResult(8, number(error));
}

bool Vyx5NetworkController::parseAccessPointList()
{
    // Emptied before reading, so after an XML error the model holds just the entries completed
    // before it, none from the last scan.
    m_model->clear();
    std::string summary;
    bool inEntry = false;
    AccessPointEntry entry;
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = m_xml.name();
            if (!inEntry) {
                if (name == QLatin1String("access_point")) {
                    inEntry = true;
                    // Starts from empty texts, so an element missing in this access point does not
                    // show the previous one's value.
                    entry = AccessPointEntry{QString(""), QString(""), QString(""), QString("")};
                }
                // Outside an access point other elements, such as the root, are passed over and
                // their children still looked at.
                continue;
            }
            // Copied before the next read, because the name refers to the reader's own storage,
            // which readElementText replaces.
            const QString element = name.toString();
            // Reads up to and including the element's end tag, so the end-tag branch below sees
            // only the end of the access point. A nested element here is an XML error and ends the
            // loop.
            const QString text = m_xml.readElementText();
            if (element == QLatin1String("ssid")) {
                const QByteArray ssid = unescapeSsid(text.toUtf8());
                // Written by length, as an unescaped name may hold a 0 byte at which printf would
                // stop; the added 1 is the line feed.
                std::fwrite((ssid + '\n').constData(), 1, size_t(ssid.size()) + 1, stdout);
                entry.ssid = QString::fromUtf8(ssid);
            } else if (element == QLatin1String("channel")) {
                entry.channel = text;
            } else if (element == QLatin1String("enc")) {
                entry.encryption = text;
            } else if (element == QLatin1String("signal")) {
                entry.signal = text;
            }
        } else if (token == QXmlStreamReader::EndElement && inEntry && m_xml.name() == QLatin1String("access_point")) {
            summary += "\n  SSID: '" + local8Bit(entry.ssid) + "' Channel: " + local8Bit(entry.channel)
                       + " Encryption: " + local8Bit(entry.encryption) + " Signal: " + local8Bit(entry.signal);
            m_model->append(entry);
            inEntry = false;
        }
    }
    // atEnd is true after an error as well, so only this check tells a complete list from a broken
    // one. Empty output counts as broken, since a document without a root ends too early.
    if (m_xml.hasError()) {
        Vyx5NetworkLogger::logScanResult(4, number(m_xml.error()));
        return false;
    }
    if (m_model->rowCount() > 0)
        Vyx5NetworkLogger::logScanResult(0, summary);
    else
        Vyx5NetworkLogger::logScanResult(1, "");
    return true;
}

void Vyx5NetworkController::establishConnection()
{
    const QString encryption = m_settings->wlanEnc();
    QString kind;
    // Both WPA kinds share one script argument. Anything else, an empty setting included, leaves
    // `kind` empty and ends in an error.
    if (encryption == QLatin1String("WPA") || encryption == QLatin1String("WPA2"))
        kind = QStringLiteral("wpa");
    else if (encryption == QLatin1String("WEP"))
        kind = QStringLiteral("wep");
    if (kind.isEmpty()) {
        std::printf("unknown wifi encryption type: %s\n", local8Bit(encryption).c_str());
        emit connectionError(APConnectionFailed);
        Vyx5NetworkLogger::logConnectionResult(3, local8Bit(encryption));
        return;
    }
    // Run directly, not through bash, so the script file must be executable. Name and password are
    // separate arguments, and spaces in them do not split them.
    m_connectProcess.start(script(kConnectScript), {QString::fromLatin1(kInterface), kind, m_settings->wlanSSID(),
                                                    m_settings->wlanPasswd()});
}

void Vyx5NetworkController::configureConnection()
{
    QStringList arguments{QString::fromLatin1(kInterface)};
    // With DHCP the script gets "mlan0 dhcp", otherwise the interface and four or five values
    // whose order is their meaning.
    if (m_settings->useDHCP() == 1) {
        arguments << QStringLiteral("dhcp");
    } else {
        arguments << m_settings->ipAddr() << m_settings->netmask() << m_settings->stdGateway()
                  << m_settings->favoredDns();
        if (m_settings->optionalDns() != QLatin1String("0.0.0.0"))
            arguments << m_settings->optionalDns();
    }
    // A timeout that found the script already ended leaves the flag set; without this reset the
    // next failure would be logged as a timeout.
    m_configureTimedOut = false;
    m_configureProcess.start(script(kControlScript), arguments);
    m_configureTimer.start(m_timeouts.configureMs);
}

QString Vyx5NetworkController::status(const char *what)
{
    QProcess process;
    // A process of its own for each query, so queries do not disturb the members' runs. Too slow
    // or not started gives a null text.
    if (!runWaiting(process, bashArguments(kStatusScript, what), m_timeouts.queryMs))
        return QString();
    QByteArray output = process.readAllStandardOutput();
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    // Removes the line feed at the end of the output; without that, "up" in isWifiInterfaceUp
    // would never match.
    return QString::fromLatin1(output).simplified();
}
