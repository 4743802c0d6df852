/*
 * Keeps a fixed table of message pairs and answers lookups on it by linear scan. parsePair() turns
 * text into two numbers and hands them to findPair(), so a well-formed pair that is not in the
 * table is refused just as garbled text is. pairText() writes the same notation but does not
 * consult the table. Nothing here changes at run time, so the row pointers handed out stay valid
 * for the whole run.
 */
#include "pairs.h"

#include "msgcatalogue.h"

#include <QStringList>

namespace devsim {

namespace {

// Size of a record that is one bare 32-bit word with no struct of its own.
constexpr uint32_t U32 = sizeof(uint32_t);

// New rows go before the closing row of zeros, and their app id must not be 0, since that ends the
// scan. findPair() returns the first match, so a second row with the same two ids would never be
// found.
const PairInfo PAIRS[] = {
    // What the GUI program sends.
    {APP_ID_GUI, MSG_ID_GUI_INIT_DONE, 0, true},
    {APP_ID_GUI, MSG_ID_GUI_MEASURE_CMD, sizeof(Msg_GUI_MeasureCmd_t), true},
    {APP_ID_GUI, MSG_ID_GUI_SHUTDOWN, 0, true},
    {APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, sizeof(Msg_GUI_CalibCmd_t), true},
    {APP_ID_GUI, MSG_ID_GUI_IMAGE_PROVIDER, sizeof(Msg_GUI_ImageProvider_t), true},
    {APP_ID_GUI, MSG_ID_GUI_NIVEAU_VALUES, sizeof(Msg_GUI_NiveauValues_t), true},
    {APP_ID_GUI, MSG_ID_GUI_REBOOT, 0, true},
    {APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, 0, true},
    {APP_ID_GUI, MSG_ID_GUI_CLEAR_UPDATE_RESULT, 0, true},
    {APP_ID_GUI, MSG_ID_GUI_START_UPDATE, sizeof(SC_Update_t), true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_BRIGHTNESS, 1, true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DATE, sizeof(SC_SetDate_t), true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_TIME, sizeof(SC_SetTime_t), true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_RESTART, 0, true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS, 0, true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_HW_VERSION, sizeof(SC_HwVersion_t), true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DEVICE_ID, sizeof(SC_DeviceID_t), true},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_START_UPDATE, sizeof(SC_Update_t), true},
    {APP_ID_SENSOR_GRABBER, MSG_ID_SG_START, 0, true},
    {APP_ID_SENSOR_GRABBER, MSG_ID_SG_STOP, 0, true},
    {APP_ID_INCLINOMETER, MSG_ID_IS_ENABLE, 0, true},
    {APP_ID_INCLINOMETER, MSG_ID_IS_DISABLE, 0, true},
    {APP_ID_INCLINOMETER, MSG_ID_IS_CALIBRATE, 0, true},
    {APP_ID_INCLINOMETER, MSG_ID_IS_REQUEST_STATUS, 0, true},
    {APP_ID_VIDEO_WRITER, MSG_ID_VW_RECORD, U32, true},
    // What the device services send.
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SYSTEM_STATE, sizeof(SC_SystemState_t), false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SW_VERSION, sizeof(SC_SwVersion_t), false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_HW_VERSION, sizeof(SC_HwVersion_t), false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_DEVICE_ID, sizeof(SC_DeviceID_t), false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REBOOT_DEVICE, 0, false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ACTIVE, U32, false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ERROR, sizeof(SC_UpdateError_t), false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_CRITICAL_ERROR, sizeof(SC_CriticalError_t), false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_STATE, sizeof(SC_UpdateState_t), false},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_RESULT, sizeof(SC_UpdateResult_t), false},
    {APP_ID_BATTERY, MSG_ID_BS_BATTERY_STATUS, sizeof(Msg_BS_BatteryStatus_t), false},
    {APP_ID_INCLINOMETER, MSG_ID_IS_INCLINOMETER_DATA, sizeof(Msg_IS_InclinometerData_t), false},
    {APP_ID_INCLINOMETER, MSG_ID_IS_STATUS, sizeof(Msg_IS_Status_t), false},
    {APP_ID_SENSOR_GRABBER, MSG_ID_SG_RAW_FRAME, CAMERA_FRAME_SIZE, false},
    {APP_ID_SENSOR_GRABBER, MSG_ID_SG_STOPPED, 0, false},
    {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME, CAMERA_FRAME_SIZE, false},
    {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESS_FRAME, sizeof(Msg_IP_ProcessFrame_t), false},
    {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_OVERLAY, sizeof(Msg_IP_Overlay_t), false},
    {0, 0, 0, false},
};

} // namespace

const PairInfo *pairTable()
{
    return PAIRS;
}

const PairInfo *findPair(uint32_t appId, uint32_t msgId)
{
    // The closing row ends the loop before it is compared, so a search for (0, 0) gives null
    // rather than that row.
    for (const PairInfo *p = PAIRS; p->appId; ++p) {
        if (p->appId == appId && p->msgId == msgId)
            return p;
    }
    return nullptr;
}

std::optional<PairInfo> parsePair(const QString &text)
{
    const QStringList parts = text.split('/');
    // "34/2" gives two parts. "34" gives one and "34/2/1" three, and both are refused here. "34/"
    // passes with an empty second part, which toUInt() then rejects.
    if (parts.size() != 2)
        return std::nullopt;
    bool okApp = false, okMsg = false;
    const uint32_t app = parts[0].toUInt(&okApp);
    const uint32_t msg = parts[1].toUInt(&okMsg);
    // A failed conversion yields 0, so the flags decide, not the numbers.
    const PairInfo *p = okApp && okMsg ? findPair(app, msg) : nullptr;
    if (!p)
        return std::nullopt;
    return *p;
}

QString pairText(uint32_t appId, uint32_t msgId)
{
    // (34, 2) becomes "34/2", which parsePair() reads back if the table has the pair.
    return QString::number(appId) + '/' + QString::number(msgId);
}

} // namespace devsim
