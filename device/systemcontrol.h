#pragma once
// The GUI program's proxy of the system-control service and of the update
// service, which shares its message space: keeps versions, hardware revision,
// device id, the last critical error and the update error, state and result
// for the views, turns system states into requests for the shut-down, update
// and system-error screens, and sends the system's commands. Lives on the GUI
// thread; the broker link's signals reach its message slots queued.

#include "msgcatalogue.h"

#include <QObject>
#include <QString>

class Settings;

class SystemControl : public QObject
{
    Q_OBJECT

public:
    enum UpdateErrorType {
        UE_None = 0,
        UE_Undefined = 1,
        UE_USBStickOrFileMissing = 2,
        UE_ConnectionError = 3,
        UE_SoftwareUpToDate = 4,
        UE_UbootUnrestored = 5,     // the device must not be switched off
    };
    Q_ENUM(UpdateErrorType)

    enum UpdateStateType {
        US_Undefined = 0,
        US_UnpackWlan = 1,
        US_UnpackUsb = 2,
        US_Active = 3,
        US_SdCard = 4,
        US_Rollback = 5,
        US_Reboot = 6,
    };
    Q_ENUM(UpdateStateType)

    enum UpdateResultType {
        UR_Undefined = 0,
        UR_Success = 1,
        UR_Rollback = 2,
    };
    Q_ENUM(UpdateResultType)

    Q_PROPERTY(QString overallSwVersion READ overallSwVersion WRITE setOverallSwVersion NOTIFY overallSwVersionChanged)
    Q_PROPERTY(QString IPVersion READ IPVersion WRITE setIPVersion NOTIFY IPVersionChanged)
    Q_PROPERTY(UpdateErrorType updateError READ updateError WRITE setUpdateError NOTIFY updateErrorChanged)
    Q_PROPERTY(UpdateStateType updateState READ updateState WRITE setUpdateState NOTIFY updateStateChanged)
    Q_PROPERTY(UpdateResultType updateResult READ updateResult WRITE setUpdateResult NOTIFY updateResultChanged)
    Q_PROPERTY(QString hwRev READ hwRev WRITE setHwRev NOTIFY hwRevChanged)
    Q_PROPERTY(QString DeviceId READ DeviceId WRITE setDeviceId NOTIFY DeviceIdChanged)
    Q_PROPERTY(QString mainSwVersion READ mainSwVersion NOTIFY mainSwVersionChanged)
    Q_PROPERTY(uint criticalErrorAppId READ criticalErrorAppId NOTIFY criticalErrorAppIdChanged)
    Q_PROPERTY(uint criticalErrorErrNumber READ criticalErrorErrNumber NOTIFY criticalErrorErrNumberChanged)
    Q_PROPERTY(QString inclinometerStatus READ inclinometerStatus NOTIFY inclinometerStatusChanged)

    // The views shown for system states and critical errors.
    static constexpr const char *kUpdateView = "/qml/Views/SystemStateInfo/Vyx5UpdateInfo.qml";
    static constexpr const char *kShutdownView = "/qml/Views/SystemStateInfo/Vyx5Shutdown.qml";
    static constexpr const char *kSystemErrorView = "/qml/Views/SystemStateInfo/Vyx5SystemError.qml";
    // Device files, below VYX_ROOT through the path module.
    static constexpr const char *kTouchScreenConfigFile = "/mnt/sdcard/.vyx5/touchscreen/pointercal";
    static constexpr const char *kInclinometerLogFile = "/mnt/sdcard/.vyx5/log/inclinometer.log";
    static constexpr const char *kDebugMarkerFile = "/mnt/usb/VYXV_DEBUG";
    // The package that an update from the USB stick unpacks.
    static constexpr const char *kUsbPackageName = "VyxV_update.tbz2";

    explicit SystemControl(QObject *parent = nullptr);

    QString overallSwVersion() const;
    QString IPVersion() const { return m_ipVersion; }
    UpdateErrorType updateError() const { return m_updateError; }
    UpdateStateType updateState() const { return m_updateState; }
    UpdateResultType updateResult() const { return m_updateResult; }
    QString hwRev() const { return m_hwRev; }
    QString DeviceId() const { return m_deviceId; }
    QString mainSwVersion() const;
    uint criticalErrorAppId() const { return m_criticalErrorAppId; }
    uint criticalErrorErrNumber() const { return m_criticalErrorErrNumber; }
    // Evaluates the inclinometer log on every read: "OK" or "Prüfen",
    // followed by the counts "(N, Ls, Ls10, Lz, Lz60)".
    QString inclinometerStatus() const;

    // True when the device id is not empty.
    Q_INVOKABLE bool hasDeviceId() const;
    // True when an update result other than UR_Undefined is known.
    Q_INVOKABLE bool hasUpdateResult() const;
    // True once both the device id and the update result arrived since start.
    Q_INVOKABLE bool initialRequestsHandled() const;
    // True once the service reported a device id: until then `DeviceId` is
    // a placeholder that no service code may be derived from.
    Q_INVOKABLE bool deviceIdReceived() const { return m_deviceIdReceived; }

signals:
    void showUpdateScreen(QString source, bool back);
    void showShutdownScreen(QString source, bool back);
    void shutDownImminent();
    void showSystemErrorScreen(QString source, bool back);
    void mainSwVersionChanged();
    void overallSwVersionChanged();
    void IPVersionChanged();
    void hwRevChanged();
    void DeviceIdChanged();
    void criticalErrorAppIdChanged();
    void criticalErrorErrNumberChanged();
    void updateErrorChanged();
    void updateStateChanged();
    void updateResultChanged();
    void inclinometerStatusChanged();

public slots:
    // Every write stores and emits, also when the value did not change.
    void setOverallSwVersion(const QString &version);
    void setIPVersion(const QString &version);
    void setUpdateError(SystemControl::UpdateErrorType error);
    void setUpdateState(SystemControl::UpdateStateType state);
    void setUpdateResult(SystemControl::UpdateResultType result);
    void setHwRev(const QString &revision);
    void setDeviceId(const QString &id);

    // Commands; nothing comes back, a lost command changes nothing here.
    void setDisplayBrightness(uchar brightnessInPercent);
    void setDate(ushort year, uchar month, uchar day);
    void setTime(uchar hour, uchar min, uchar sec);
    void setDeviceID(int devID);
    void setHardwareVersion(short major, short minor);
    // Removes the touch screen's calibration, if it can be opened for writing.
    void deleteOldTouchScreenConfig();
    void shutdown();
    void reboot();
    void startSensorGrabber();
    void stopSensorGrabber();
    void startVideoWriter();
    void stopVideoWriter();
    // Starts the video writer once while the USB stick carries the debug marker.
    void startVideoWriterDebug();
    // Stops what startVideoWriterDebug started; otherwise nothing.
    void stopVideoWriterDebug();
    void requestRestart();
    void sendInitDone();
    // Sends the stored display brightness.
    void sendDeviceSettings(Settings &settings);
    // Asks the update service to install the package from the USB stick.
    void requestUpdateUSB(int debug);
    // Asks the update service to fetch the package over WLAN from
    // `sftpServer`, or from the maker's server when it is empty. A name that
    // does not fit the request is cut at a character boundary.
    void requestUpdateWLAN(int debug, const QString &sftpServer);
    void requestVersions();
    void requestUpdateResult();
    void clearUpdateResult();
    // Removes the inclinometer log, if it can be opened for writing.
    void resetInclinometerStatus();
    // One syslog line, the text never read as a format.
    void log(const QString &message);

    void handleNewSystemState(SC_SystemState_t state);
    void handleSystemCriticalError(SC_CriticalError_t error);
    void handleSoftwareVersion(SC_SwVersion_t version);
    void handleIPVersion(SC_SwVersion_t version);
    void handleHardwareVersion(SC_HwVersion_t version);
    void handleDeviceId(SC_DeviceID_t id);
    void handleUpdateError(SC_UpdateError_t error);
    void handleUpdateState(SC_UpdateState_t state);
    void handleUpdateResult(SC_UpdateResult_t result);

private:
    void sendUpdateRequest(SC_UpdateSource_t source, const QByteArray &server, int debug);

    const QString m_mainSwVersion = QStringLiteral("54");
    const QString m_versionSuffix;
    QString m_swVersion = QStringLiteral("0.0.0.0");
    QString m_ipVersion = QStringLiteral("0.0.0.0");
    QString m_hwRev = QStringLiteral("0");
    QString m_deviceId = QStringLiteral("0");
    uint m_criticalErrorAppId = 0;
    uint m_criticalErrorErrNumber = 0;
    UpdateErrorType m_updateError = UE_None;
    UpdateStateType m_updateState = US_Undefined;
    UpdateResultType m_updateResult = UR_Undefined;
    bool m_deviceIdReceived = false;
    bool m_updateResultReceived = false;
    bool m_videoWriterDebugStarted = false;
};
