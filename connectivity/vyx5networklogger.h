#pragma once
// The WLAN log "/mnt/sdcard/.vyx5/log/wifi.log": one line per WLAN event
// (connection attempts and tests, scans, missing settings, loads and saves of
// the network settings), kept for service staff.
//
// Every writer is static and serialised by one lock that lives in a
// function-local static, so the WLAN controller and the settings store write
// from any thread without an instance, before the application object exists.

#include <QObject>
#include <QString>
#include <string>

class INetworkSettings;

class Vyx5NetworkLogger : public QObject
{
    Q_OBJECT
    // Declared with a notify signal for the views, which read it on opening.
    Q_PROPERTY(QString wifiLog READ wifiLog NOTIFY wifiLogChanged)

public:
    // Touches no file.
    explicit Vyx5NetworkLogger(QObject *parent = nullptr);
    ~Vyx5NetworkLogger() override;

    // Appends "<local time> <level word><text>\n"; level 0 "OKAY ", 1 "WARN ",
    // 2 "FAIL ", any other level no word. A file that cannot be opened drops
    // the line silently; a failed write, or no SD card mounted (nothing is
    // created then), is reported to the system log.
    static void write(int level, const std::string &text);

    // A note of the settings store, at level 0.
    static void logInfo(const std::string &text);

    // Sets the prefix of the following connection and missing-setting lines:
    // "Test Connection to '<ssid>': " or "Connecting to '<ssid>': ".
    // GUI thread only, like the two operations that read it.
    static void setConnectString(bool test, const std::string &ssid);

    // One line for a connection outcome code 0..13 (detail: exit code, error
    // number or setting); other codes, and "Success" codes that do not fit
    // the current attempt (0 during a test, 1 outside one), write nothing.
    static void logConnectionResult(int code, const std::string &detail);

    // One level-2 line for a missing setting, codes 1..7 as returned by
    // Settings::checkNetworkSettings; other codes write nothing.
    static void logMissingSetting(int code);

    // One level-0 line with the network settings of `settings` (not null),
    // headed "Settings: Load" (load) or "Setting: Save"; never the passphrase.
    static void logSettings(const INetworkSettings *settings, bool load);

    // One line for an access-point scan outcome, codes -1..5; others nothing.
    static void logScanResult(int code, const std::string &detail);

    // Cuts the file to its last 250 lines; called once per program start.
    static void initLogFile();

    // Reads the last 100 non-empty lines into the wifiLog text; false (and
    // an empty text) when the file cannot be read.
    bool readLogFile();

    // The file's last 100 non-empty lines, read anew, or "Cannot read wifi.log".
    QString wifiLog();

signals:
    void wifiLogChanged();

private:
    QString m_wifiLog;
};
