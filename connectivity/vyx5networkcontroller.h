#pragma once
// The device's WLAN through its scripts on the interface "mlan0": switches
// the interface, scans for access points (into Vyx5AccessPointModel),
// connects to the stored access point, configures the addresses (DHCP or
// static) and tests the connection by pinging the update server. Every
// outcome goes to the WLAN log and, where a view waits for it, to a signal.
// Everything runs on the GUI thread; the queries and switching the interface
// on block for at most the query time-out, the other steps (switching off
// too) run as processes whose handlers report.

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QXmlStreamReader>

#include <functional>
#include <initializer_list>
#include <optional>

class Settings;
class Vyx5AccessPointModel;

// Waits of the controller; a test shortens them.
struct WlanTimeouts
{
    int queryMs = 3000;      // interface up and down, status queries
    int configureMs = 15000; // address configuration
    int testMs = 10000;      // connection test
};

// Decodes the scan tool's escapes "\xHH" (either case) into their byte; a
// "\x" not followed by two hex digits loses its backslash, and one with fewer
// than two bytes after it stays as it is.
QByteArray unescapeSsid(const QByteArray &escaped);

// Runs scripts one after another without waiting for them, each killed when
// it has not ended within its limit; `done` is called after the last ends.
class ScriptSequence
{
public:
    explicit ScriptSequence(std::function<void()> done);
    ~ScriptSequence();

    // Starts the steps (program and arguments of "bash"). While a sequence
    // runs, the steps follow those still to come, unless these (the running
    // one included) already end with them. Each step is killed `limitMs`
    // after its own start; a call while one runs leaves its limit as it is.
    void start(const QList<QStringList> &steps, int limitMs);
    bool isRunning() const { return m_running; }
    // Drops the steps still to come and ends the running one at once (killed
    // and reaped); `done` follows as usual.
    void finishNow();

private:
    void next();

    std::function<void()> m_done;
    QProcess m_process;
    QTimer m_limit;
    int m_limitMs = 0;
    QStringList m_current;
    QList<QStringList> m_steps;
    bool m_running = false;
};

class Vyx5NetworkController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool IsWifiConnected READ isWifiConnected NOTIFY isWifiConnectedChanged)

public:
    enum ConnectionErrorCause { APConnectionFailed = 1, ConfigurationFailed = 2, ServerAccessFailed = 3 };
    Q_ENUM(ConnectionErrorCause)

    // Neither pointer is owned. Trims the WLAN log once.
    Vyx5NetworkController(Vyx5AccessPointModel *model, Settings *settings, QObject *parent = nullptr);
    ~Vyx5NetworkController() override;

    bool isWifiConnected() const { return m_isWifiConnected; }

    // For tests: shorter waits.
    void setTimeouts(const WlanTimeouts &timeouts) { m_timeouts = timeouts; }

signals:
    void isWifiConnectedChanged(bool arg);
    void accessPointScanError();
    void accessPointListUpdated();
    void connectionEstablished();
    void connectionConfigured();
    void connectionTestOk();
    void connectionError(int errorCause);

public slots:
    // Switches the interface on; true when the script ended within the query
    // time-out (whatever its code, which reaches the log). A script still
    // running then is killed. A switch-off still running is cut short first,
    // so that it cannot take the interface down again.
    bool enableWifiInterface();
    // Clears IsWifiConnected and starts switching the interface off, without
    // waiting for the script, as disableWifi does; always true.
    bool disableWifiInterface();
    // Starts a scan and returns 0; the result comes as accessPointListUpdated
    // or accessPointScanError. The interface must be up.
    int scanForAccessPoints();
    // Kills a running scan (logged as aborted); nothing when none runs.
    void abortScanForAccessPoints();
    // Connects to the stored access point and configures the addresses:
    // connectionEstablished, connectionConfigured, or connectionError. When
    // connected already, both signals at once and no script. Incomplete
    // settings reach only the log. `test` names the attempt a test in the log.
    void connectWifi(bool test);
    void connectWifi();
    // Aborts connecting and configuring, clears IsWifiConnected and starts
    // dropping the association and switching the interface off, without
    // waiting for the scripts; a connectWifi meanwhile waits for them, and a
    // call while they run drops such a waiting connect. A running test is
    // left alone.
    void disableWifi();
    void abortEstablishingConnection();
    // A configuration killed by its time-out, reported as such.
    void abortTimeOutConfiguringConnection();
    void abortConfiguringConnection();
    // Pings the update server: connectionTestOk or connectionError(3).
    void testConnection();
    void abortTestingConnection();
    // The interface's address, MAC address and state as the status script
    // prints them; empty (false) when it prints nothing or does not end.
    QString getCurrentIP();
    QString getMacAddress();
    bool isWifiInterfaceUp();

    void scanForAccessPointsCmdFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void scanForAccessPointsCmdError(QProcess::ProcessError error);
    void establishConnectionCmdFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void establishConnectionCmdError(QProcess::ProcessError error);
    void configureConnectionCmdFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void configureConnectionCmdError(QProcess::ProcessError error);
    void testingCmdFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void testingCmdError(QProcess::ProcessError error);
    void enableWifiInterfaceCmdFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void enableWifiInterfaceCmdError(QProcess::ProcessError error);

private:
    void setIsWifiConnected(bool connected);
    // Reads the scan output into the model; false on an XML error (entries
    // read before it stay).
    bool parseAccessPointList();
    void establishConnection();
    void configureConnection();
    // Starts the control script with each of `arguments` in turn on the
    // switch-off sequence.
    void switchOff(std::initializer_list<const char *> arguments);
    // The switch-off ended: a connect that waited for it starts.
    void switchedOff();
    // The simplified output of the status script for `what`.
    QString status(const char *what);

    Settings *m_settings;
    QProcess m_scanProcess;
    QProcess m_connectProcess;
    QProcess m_configureProcess;
    QProcess m_testProcess;
    QProcess m_upProcess;
    QXmlStreamReader m_xml;
    Vyx5AccessPointModel *m_model;
    bool m_isWifiConnected = false;
    bool m_configureTimedOut = false;
    // Each runs only while its process does, so a late one never hits a
    // later run.
    QTimer m_configureTimer;
    QTimer m_testTimer;
    WlanTimeouts m_timeouts;
    // Disconnect and down after disableWifi, down after disableWifiInterface;
    // a connect waiting for them (its `test` argument).
    ScriptSequence m_switchOff;
    std::optional<bool> m_connectAfterSwitchOff;
};
