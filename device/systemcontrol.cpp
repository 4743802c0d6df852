/*
 * Commands leave through four small send helpers, into the program's own message space or into
 * another service's, and nothing here waits for a reply. Incoming messages arrive in the handle
 * slots, which translate the wire values and pass most of them to the setters; these store the
 * value and notify the views. Two received flags, set only by the device id and update result
 * handlers, separate an answer from a start value. System states and critical errors become
 * signals that name the view to show.
 */
#include "systemcontrol.h"

#include "csyslogger.h"
#include "inclinometerlog.h"
#include "qdevicepath.h"
#include "quorixcontroller.h"
#include "settings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Sends a record into the GUI program's own space (49).
template<typename Record>
void sendOwn(uint messageId, Record record)
{
    // The payload is the raw bytes of the by-value parameter, so Record must be plain data in the
    // layout the receiver expects. The pointer is good only until this function returns.
    QuorixController::sendMessage(messageId, sizeof(Record), &record);
}

void sendOwn(uint messageId)
{
    QuorixController::sendMessage(messageId, 0, nullptr);
}

// Sends a record into another service's message space.
template<typename Record>
void sendTo(uint appId, uint messageId, Record record)
{
    QuorixController::sendMessageWithFakeAppId(appId, messageId, sizeof(Record), &record);
}

void sendTo(uint appId, uint messageId)
{
    QuorixController::sendMessageWithFakeAppId(appId, messageId, 0, nullptr);
}

// Truncates a device file and removes it; a file that cannot be opened for
// writing stays as it is.
void truncateAndRemove(const char *devicePath)
{
    QFile file(vyx::qDevicePath(QString::fromLatin1(devicePath)));
    // Opening already empties the file, so its old content is gone even if the removal below
    // fails. A missing file is created here and then removed again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.flush();
    file.close();
    file.remove();
}

QString versionText(const SC_SwVersion_t &version)
{
    return QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.patch).arg(version.build);
}

// `text` in the local 8-bit encoding, cut to at most `maxBytes` bytes without
// splitting a character.
QByteArray local8BitFitting(const QString &text, int maxBytes)
{
    QString fitting = text;
    QByteArray encoded = fitting.toLocal8Bit();
    while (encoded.size() > maxBytes) {
        // A low surrogate is the second half of a two-unit character, so both units go together.
        // The text is encoded anew after each cut because a character may take several bytes: in
        // UTF-8 "aé" has 3, and a limit of 2 drops the é and leaves 1. The limit must not be
        // negative, since even an empty text has 0 bytes.
        fitting.chop(fitting.size() >= 2 && fitting.at(fitting.size() - 1).isLowSurrogate() ? 2 : 1);
        encoded = fitting.toLocal8Bit();
    }
    return encoded;
}

} // namespace

SystemControl::SystemControl(QObject *parent)
    : QObject(parent)
{
}

QString SystemControl::overallSwVersion() const
{
    return m_mainSwVersion + QLatin1Char(' ') + m_versionSuffix + QStringLiteral(" - ") + m_swVersion;
}

QString SystemControl::mainSwVersion() const
{
    return m_versionSuffix.isEmpty() ? m_mainSwVersion : m_mainSwVersion + QLatin1Char(' ') + m_versionSuffix;
}

QString SystemControl::inclinometerStatus() const
{
    QFile log(vyx::qDevicePath(QString::fromLatin1(kInclinometerLogFile)));
    if (!log.open(QIODevice::ReadOnly)) {
        // A log that cannot be opened is evaluated as an empty one, so the status text comes from
        // the same function in both cases.
        QBuffer none;
        none.open(QIODevice::ReadOnly);
        return inclinometerLogStatus(none);
    }
    return inclinometerLogStatus(log);
}

// True from the start, because the id begins as "0"; it turns false when the service reports a
// negative id or an empty text is set.
bool SystemControl::hasDeviceId() const
{
    return !m_deviceId.isEmpty();
}

bool SystemControl::hasUpdateResult() const
{
    return m_updateResult != UR_Undefined;
}

bool SystemControl::initialRequestsHandled() const
{
    // Looks at the flags and not at the values: a negative id or an unknown result also counts as
    // an answer, although hasDeviceId or hasUpdateResult is then false.
    return m_deviceIdReceived && m_updateResultReceived;
}

// Replaces only the last part of what overallSwVersion returns; the getter puts the main version
// in front, so reading back does not give the text written.
void SystemControl::setOverallSwVersion(const QString &version)
{
    m_swVersion = version;
    emit overallSwVersionChanged();
}

void SystemControl::setIPVersion(const QString &version)
{
    m_ipVersion = version;
    emit IPVersionChanged();
}

void SystemControl::setUpdateError(SystemControl::UpdateErrorType error)
{
    m_updateError = error;
    emit updateErrorChanged();
}

void SystemControl::setUpdateState(SystemControl::UpdateStateType state)
{
    m_updateState = state;
    emit updateStateChanged();
}

void SystemControl::setUpdateResult(SystemControl::UpdateResultType result)
{
    m_updateResult = result;
    emit updateResultChanged();
}

void SystemControl::setHwRev(const QString &revision)
{
    m_hwRev = revision;
    emit hwRevChanged();
}

// Changes only the copy kept for the views. setDeviceID, which differs in the case of one letter,
// sends an id to the service and leaves this copy alone.
void SystemControl::setDeviceId(const QString &id)
{
    m_deviceId = id;
    emit DeviceIdChanged();
}

void SystemControl::setDisplayBrightness(uchar brightnessInPercent)
{
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_BRIGHTNESS, uint8_t(brightnessInPercent));
}

void SystemControl::setDate(ushort year, uchar month, uchar day)
{
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DATE, SC_SetDate_t{year, month, day});
}

void SystemControl::setTime(uchar hour, uchar min, uchar sec)
{
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_TIME, SC_SetTime_t{hour, min, sec});
}

void SystemControl::setDeviceID(int devID)
{
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DEVICE_ID, SC_DeviceID_t{devID});
}

void SystemControl::setHardwareVersion(short major, short minor)
{
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_HW_VERSION, SC_HwVersion_t{major, minor});
}

void SystemControl::deleteOldTouchScreenConfig()
{
    truncateAndRemove(kTouchScreenConfigFile);
}

void SystemControl::shutdown()
{
    sendOwn(MSG_ID_GUI_SHUTDOWN);
}

void SystemControl::reboot()
{
    sendOwn(MSG_ID_GUI_REBOOT);
}

void SystemControl::startSensorGrabber()
{
    sendTo(APP_ID_SENSOR_GRABBER, MSG_ID_SG_START);
}

void SystemControl::stopSensorGrabber()
{
    sendTo(APP_ID_SENSOR_GRABBER, MSG_ID_SG_STOP);
}

void SystemControl::startVideoWriter()
{
    // Starting and stopping share one message and differ in its payload: 0 starts, 1 stops.
    sendTo(APP_ID_VIDEO_WRITER, MSG_ID_VW_RECORD, int32_t(0));
}

void SystemControl::stopVideoWriter()
{
    sendTo(APP_ID_VIDEO_WRITER, MSG_ID_VW_RECORD, int32_t(1));
}

void SystemControl::startVideoWriterDebug()
{
    // The flag is tested first, so a repeated call neither looks for the marker nor sends a second
    // start.
    if (m_videoWriterDebugStarted || !QFileInfo(vyx::qDevicePath(QString::fromLatin1(kDebugMarkerFile))).isFile())
        return;
    CSysLogger::log("StartSensorGrabber: debug mode, start video writer.");
    m_videoWriterDebugStarted = true;
    startVideoWriter();
}

void SystemControl::stopVideoWriterDebug()
{
    // Goes by the flag and not by the marker, so the recording is still stopped after the stick
    // was pulled out. One begun directly with startVideoWriter is left running.
    if (!m_videoWriterDebugStarted)
        return;
    m_videoWriterDebugStarted = false;
    stopVideoWriter();
}

void SystemControl::requestRestart()
{
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_RESTART);
}

void SystemControl::sendInitDone()
{
    sendOwn(MSG_ID_GUI_INIT_DONE);
    CSysLogger::log("SendInitDone");
}

void SystemControl::sendDeviceSettings(Settings &settings)
{
    setDisplayBrightness(uchar(settings.displayBrightness() & 0xff));
}

void SystemControl::requestUpdateUSB(int debug)
{
    sendUpdateRequest(SC_UPDATE_SOURCE_USB, QByteArray(), debug);
}

void SystemControl::requestUpdateWLAN(int debug, const QString &sftpServer)
{
    const QString server = sftpServer.isEmpty() ? QString::fromLatin1(SC_UPDATE_DEFAULT_SERVER) : sftpServer;
    // One byte of the text size stays free for the terminating zero.
    sendUpdateRequest(SC_UPDATE_SOURCE_WLAN, local8BitFitting(server, int(SC_UPDATE_TEXT_SIZE) - 1), debug);
}

// The request names the package for the USB stick and the server for WLAN;
// every byte it does not set is zero.
void SystemControl::sendUpdateRequest(SC_UpdateSource_t source, const QByteArray &server, int debug)
{
    SC_Update_t request;
    // The whole struct is sent as raw bytes, so padding and unused fields must be cleared too.
    // This also terminates the server name, as the memcpy below copies no final zero.
    std::memset(&request, 0, sizeof request);
    request.source = source;
    if (source == SC_UPDATE_SOURCE_USB)
        std::strcpy(request.fileName, kUsbPackageName);
    // Copies nothing for USB, where the name is empty. The length is not checked here; the caller
    // must have limited it, as requestUpdateWLAN does.
    std::memcpy(request.server, server.constData(), size_t(server.size()));
    request.debug = debug != 0 ? 1 : 0;
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_START_UPDATE, request);
}

void SystemControl::requestVersions()
{
    sendTo(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS);
}

void SystemControl::requestUpdateResult()
{
    sendOwn(MSG_ID_GUI_REQUEST_UPDATE_RESULT);
    CSysLogger::log("GUI Request Update Result send!");
}

void SystemControl::clearUpdateResult()
{
    sendOwn(MSG_ID_GUI_CLEAR_UPDATE_RESULT);
}

void SystemControl::resetInclinometerStatus()
{
    truncateAndRemove(kInclinometerLogFile);
}

void SystemControl::log(const QString &message)
{
    // Characters outside Latin-1 are lost in the line. The temporary byte array lives until the
    // call has returned, which keeps the pointer valid.
    CSysLogger::log("%s", message.toLatin1().constData());
}

void SystemControl::handleNewSystemState(SC_SystemState_t state)
{
    switch (state) {
    case SC_SYSTEM_STATE_UPDATE:
        emit showUpdateScreen(QString::fromLatin1(kUpdateView), false);
        break;
    case SC_SYSTEM_STATE_SHUTDOWN:
    case SC_SYSTEM_STATE_REBOOT:
        // Shutdown and reboot share one view. The screen is requested before shutDownImminent goes
        // out, so directly connected receivers see them in that order.
        emit showShutdownScreen(QString::fromLatin1(kShutdownView), false);
        emit shutDownImminent();
        break;
    default:
        break;
    }
}

void SystemControl::handleSystemCriticalError(SC_CriticalError_t error)
{
    // An application id of 0 counts as no error, and the error kept before stays. Otherwise both
    // numbers are stored before the signal, so a view opened by it reads the new ones.
    if (error.appId == 0)
        return;
    m_criticalErrorAppId = error.appId;
    m_criticalErrorErrNumber = error.errorNo;
    emit showSystemErrorScreen(QString::fromLatin1(kSystemErrorView), false);
}

void SystemControl::handleSoftwareVersion(SC_SwVersion_t version)
{
    setOverallSwVersion(versionText(version));
}

void SystemControl::handleIPVersion(SC_SwVersion_t version)
{
    setIPVersion(versionText(version));
}

void SystemControl::handleHardwareVersion(SC_HwVersion_t version)
{
    setHwRev(QStringLiteral("%1.%2").arg(version.major).arg(version.minor));
}

void SystemControl::handleDeviceId(SC_DeviceID_t id)
{
    CSysLogger::log("handleDeviceId: id %d", int(id.deviceId));
    // Set before setDeviceId emits, so a view reacting to DeviceIdChanged already finds
    // deviceIdReceived true. A negative id becomes an empty text, while 42 becomes "42".
    m_deviceIdReceived = true;
    setDeviceId(id.deviceId < 0 ? QString() : QString::number(id.deviceId));
}

void SystemControl::handleUpdateError(SC_UpdateError_t error)
{
    switch (error) {
    case SC_UPDATE_ERROR_NONE:
        setUpdateError(UE_None);
        break;
    case SC_UPDATE_ERROR_UP_TO_DATE:
        setUpdateError(UE_SoftwareUpToDate);
        break;
    case SC_UPDATE_ERROR_PACKAGE_MISSING:
        setUpdateError(UE_USBStickOrFileMissing);
        break;
    case SC_UPDATE_ERROR_CONNECTION:
        setUpdateError(UE_ConnectionError);
        break;
    case SC_UPDATE_ERROR_UBOOT_UNRESTORED:
        setUpdateError(UE_UbootUnrestored);
        break;
    default:
        // An unknown code must not pass for UE_None, which would tell the views that nothing went
        // wrong.
        setUpdateError(UE_Undefined);
        break;
    }
}

void SystemControl::handleUpdateState(SC_UpdateState_t state)
{
    CSysLogger::log("handleUpdateState %d!", int(state));
    if (state >= SC_UPDATE_STATE_UNPACKING_WLAN && state <= SC_UPDATE_STATE_REBOOT) {
        // The cast keeps the number, so the service's states in this range must be numbered like
        // UpdateStateType, from 1 for US_UnpackWlan to 6 for US_Reboot. Renumbering either side
        // alone would show the wrong state.
        setUpdateState(UpdateStateType(state));
        return;
    }
    CSysLogger::log("Undefined Updatestate!");
    setUpdateState(US_Undefined);
}

void SystemControl::handleUpdateResult(SC_UpdateResult_t result)
{
    CSysLogger::log("handleUpdateResult %d!", int(result));
    // Set for an unknown result as well, since initialRequestsHandled asks only whether an answer
    // came.
    m_updateResultReceived = true;
    switch (result) {
    case SC_UPDATE_RESULT_SUCCESS:
        setUpdateResult(UR_Success);
        break;
    case SC_UPDATE_RESULT_ROLLBACK:
        setUpdateResult(UR_Rollback);
        break;
    default:
        setUpdateResult(UR_Undefined);
        break;
    }
}
