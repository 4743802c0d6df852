#pragma once
// Every broker message that the GUI program and the update daemon exchange
// with the device services: the message ids per application id and the
// payload records. Records are plain structures in fixed-width types whose
// layout is the wire format; the static_asserts pin every size and offset, so
// a change that would break the peers does not compile.

#include "msgheader.h"

#include <cstddef>
#include <cstdint>

// --- Message ids ---------------------------------------------------------

// Image processing (APP_ID_IMAGE_PROCESSING).
constexpr uint32_t MSG_ID_IP_OVERLAY = 4;               // Msg_IP_Overlay_t
constexpr uint32_t MSG_ID_IP_PROCESS_FRAME = 5;         // Msg_IP_ProcessFrame_t
constexpr uint32_t MSG_ID_IP_MEASUREMENT_RESULT = 7;    // Msg_IP_MeasurementResult_t
constexpr uint32_t MSG_ID_IP_CALIB_STATUS = 16;         // Msg_IP_CalibStatus_t
constexpr uint32_t MSG_ID_IP_SW_VERSION = 17;           // SC_SwVersion_t
constexpr uint32_t MSG_ID_IP_PROCESSED_FRAME = 18;      // buffer pool: camera frame

// Camera sensor grabber (APP_ID_SENSOR_GRABBER).
constexpr uint32_t MSG_ID_SG_RAW_FRAME = 2;             // buffer pool: camera frame
constexpr uint32_t MSG_ID_SG_START = 3;                 // no payload
constexpr uint32_t MSG_ID_SG_STOP = 4;                  // no payload
constexpr uint32_t MSG_ID_SG_STOPPED = 5;               // payload not read

// Battery (APP_ID_BATTERY).
constexpr uint32_t MSG_ID_BS_BATTERY_STATUS = 2;        // Msg_BS_BatteryStatus_t

// Inclinometer (APP_ID_INCLINOMETER).
constexpr uint32_t MSG_ID_IS_ENABLE = 2;                // no payload
constexpr uint32_t MSG_ID_IS_DISABLE = 3;               // no payload
constexpr uint32_t MSG_ID_IS_CALIBRATE = 4;             // no payload: take position as offset
constexpr uint32_t MSG_ID_IS_INCLINOMETER_DATA = 5;     // Msg_IS_InclinometerData_t
constexpr uint32_t MSG_ID_IS_STATUS = 6;                // Msg_IS_Status_t
constexpr uint32_t MSG_ID_IS_REQUEST_STATUS = 7;        // no payload

// System control and update service (APP_ID_SYSTEM_CONTROL).
constexpr uint32_t MSG_ID_SC_SYSTEM_STATE = 1;          // SC_SystemState_t
constexpr uint32_t MSG_ID_SC_SET_BRIGHTNESS = 2;        // u8 percent
constexpr uint32_t MSG_ID_SC_SET_DATE = 4;              // SC_SetDate_t
constexpr uint32_t MSG_ID_SC_SET_TIME = 5;              // SC_SetTime_t
constexpr uint32_t MSG_ID_SC_RESTART = 6;               // no payload
constexpr uint32_t MSG_ID_SC_SW_VERSION = 7;            // SC_SwVersion_t
constexpr uint32_t MSG_ID_SC_HW_VERSION = 8;            // SC_HwVersion_t
constexpr uint32_t MSG_ID_SC_DEVICE_ID = 9;             // SC_DeviceID_t
constexpr uint32_t MSG_ID_SC_REQUEST_VERSION_NUMBERS = 16;  // no payload
constexpr uint32_t MSG_ID_SC_SET_HW_VERSION = 17;       // SC_HwVersion_t
constexpr uint32_t MSG_ID_SC_SET_DEVICE_ID = 18;        // SC_DeviceID_t
constexpr uint32_t MSG_ID_SC_REBOOT_DEVICE = 19;        // no payload
constexpr uint32_t MSG_ID_SC_UPDATE_ACTIVE = 20;        // u32: 1 running, 0 not
constexpr uint32_t MSG_ID_SC_START_UPDATE = 34;         // SC_Update_t
constexpr uint32_t MSG_ID_SC_UPDATE_ERROR = 35;         // SC_UpdateError_t
constexpr uint32_t MSG_ID_SC_CRITICAL_ERROR = 37;       // SC_CriticalError_t
constexpr uint32_t MSG_ID_SC_UPDATE_STATE = 38;         // SC_UpdateState_t
constexpr uint32_t MSG_ID_SC_UPDATE_RESULT = 39;        // SC_UpdateResult_t

// The GUI program's own space (APP_ID_GUI).
constexpr uint32_t MSG_ID_GUI_INIT_DONE = 1;            // no payload
constexpr uint32_t MSG_ID_GUI_MEASURE_CMD = 2;          // Msg_GUI_MeasureCmd_t
constexpr uint32_t MSG_ID_GUI_SHUTDOWN = 3;             // no payload
constexpr uint32_t MSG_ID_GUI_CALIB_CMD = 4;            // Msg_GUI_CalibCmd_t
constexpr uint32_t MSG_ID_GUI_IMAGE_PROVIDER = 5;       // Msg_GUI_ImageProvider_t
constexpr uint32_t MSG_ID_GUI_NIVEAU_VALUES = 6;        // Msg_GUI_NiveauValues_t
constexpr uint32_t MSG_ID_GUI_REBOOT = 7;               // no payload
constexpr uint32_t MSG_ID_GUI_REQUEST_UPDATE_RESULT = 8;  // no payload
constexpr uint32_t MSG_ID_GUI_CLEAR_UPDATE_RESULT = 9;  // no payload
constexpr uint32_t MSG_ID_GUI_START_UPDATE = 20;        // SC_Update_t

// Video writer (APP_ID_VIDEO_WRITER).
constexpr uint32_t MSG_ID_VW_RECORD = 2;                // i32: 0 start, 1 stop

// --- Camera frames (buffer pool) ----------------------------------------

constexpr uint32_t CAMERA_FRAME_HEADER_SIZE = 16;
constexpr uint32_t CAMERA_FRAME_WIDTH = 640;
constexpr uint32_t CAMERA_FRAME_HEIGHT = 480;
constexpr uint32_t CAMERA_FRAME_BYTES_PER_LINE = CAMERA_FRAME_WIDTH * 3;  // RGB888
constexpr uint32_t CAMERA_FRAME_SIZE =
    CAMERA_FRAME_HEADER_SIZE + CAMERA_FRAME_BYTES_PER_LINE * CAMERA_FRAME_HEIGHT;
static_assert(CAMERA_FRAME_SIZE == 921616, "16-byte header + 640 x 480 RGB888");

// --- One-word records ------------------------------------------------------
// Enumerations whose values belong to the sending service; the underlying
// type keeps them one 32-bit word on every compiler.

// System states of the system-control service (32,1).
typedef enum tag_SC_SystemState_t : uint32_t {
    SC_SYSTEM_STATE_STARTING = 1,       // the system is still starting
    SC_SYSTEM_STATE_IDLE = 3,           // running, no user activity: inactivity counts
    SC_SYSTEM_STATE_USER_ACTIVE = 4,    // running, the user is active
    SC_SYSTEM_STATE_SHUTDOWN = 5,       // the device switches off
    SC_SYSTEM_STATE_UPDATE = 6,         // an update is running
    SC_SYSTEM_STATE_REBOOT = 7,         // the device restarts
} SC_SystemState_t;

typedef enum tag_SC_UpdateError_t : uint32_t {
    SC_UPDATE_ERROR_NONE = 0,
    SC_UPDATE_ERROR_UP_TO_DATE = 2,
    SC_UPDATE_ERROR_PACKAGE_MISSING = 3,
    SC_UPDATE_ERROR_CONNECTION = 4,
    SC_UPDATE_ERROR_UBOOT_UNRESTORED = 5,   // U-Boot neither written nor put back: no power cycle
} SC_UpdateError_t;

typedef enum tag_SC_UpdateState_t : uint32_t {
    SC_UPDATE_STATE_UNPACKING_WLAN = 1,
    SC_UPDATE_STATE_UNPACKING_USB = 2,
    SC_UPDATE_STATE_ACTIVE = 3,
    SC_UPDATE_STATE_STEP_SDCARD = 4,
    SC_UPDATE_STATE_ROLLBACK = 5,
    SC_UPDATE_STATE_REBOOT = 6,
} SC_UpdateState_t;

typedef enum tag_SC_UpdateResult_t : uint32_t {
    SC_UPDATE_RESULT_NONE = 0,
    SC_UPDATE_RESULT_SUCCESS = 1,
    SC_UPDATE_RESULT_ROLLBACK = 2,
} SC_UpdateResult_t;

typedef enum tag_SC_UpdateSource_t : uint32_t {
    SC_UPDATE_SOURCE_USB = 1,
    SC_UPDATE_SOURCE_WLAN = 2,
} SC_UpdateSource_t;

// Status of the inclinometer, (36,6) and the last word of (36,5).
typedef enum tag_Msg_IS_Status_t : uint32_t {
    IS_STATUS_OK = 1,
    IS_STATUS_NOT_CALIBRATED = 9,       // no offset taken yet (36,4): a fault
} Msg_IS_Status_t;

// The states in which the sensor calibrates itself, and its faults, which
// the user is shown with their number. Any other state counts as ok.
constexpr uint32_t IS_STATUS_CALIBRATING[] = {4, 6};
constexpr uint32_t IS_STATUS_FAULTS[] = {0, 2, 3, 5, 7, 8, IS_STATUS_NOT_CALIBRATED};

static_assert(sizeof(SC_SystemState_t) == 4, "one word");
static_assert(sizeof(SC_UpdateError_t) == 4, "one word");
static_assert(sizeof(SC_UpdateState_t) == 4, "one word");
static_assert(sizeof(SC_UpdateResult_t) == 4, "one word");
static_assert(sizeof(SC_UpdateSource_t) == 4, "one word");
static_assert(sizeof(Msg_IS_Status_t) == 4, "one word");

// --- Image processing ------------------------------------------------------

// Msg_IP_MeasurementResult_t::flags: bit 0 set while the beam is not yet
// stable; exactly IP_RESULT_CALIB_WRITTEN on the record that carries the
// values a calibration wrote.
constexpr uint32_t IP_RESULT_NOT_STABLE = 1;
constexpr uint32_t IP_RESULT_CALIB_WRITTEN = 128;

typedef struct tag_Msg_IP_MeasurementResult_t
{
    uint32_t flags;             // IP_RESULT_*
    uint8_t reserved4[12];
    float yawPercent;           // 16
    float pitchPercent;         // 20
    uint8_t reserved24[8];
    float hvPointX;             // 32
    float hvPointY;             // 36
    float yawArcMin;            // 40
    float pitchArcMin;          // 44
    float yawMm;                // 48
    float pitchMm;              // 52
    uint8_t reserved56[8];
    float lux;                  // 64
    float blackLevel;           // 68
    float hvAngleY;             // 72
    uint8_t directionFlags;     // 76: 0 = valid
    uint8_t reserved77[3];
} Msg_IP_MeasurementResult_t;

static_assert(sizeof(Msg_IP_MeasurementResult_t) == 80, "measurement result is 80 bytes");
static_assert(offsetof(Msg_IP_MeasurementResult_t, flags) == 0, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, reserved4) == 4, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, yawPercent) == 16, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, pitchPercent) == 20, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, reserved24) == 24, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, hvPointX) == 32, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, hvPointY) == 36, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, yawArcMin) == 40, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, pitchArcMin) == 44, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, yawMm) == 48, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, pitchMm) == 52, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, reserved56) == 56, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, lux) == 64, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, blackLevel) == 68, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, hvAngleY) == 72, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, directionFlags) == 76, "");
static_assert(offsetof(Msg_IP_MeasurementResult_t, reserved77) == 77, "");

// Msg_IP_ProcessFrame_t::id, the only byte defined.
constexpr uint8_t IP_PROCESS_FRAME_BEGIN = 0;   // an overlay batch begins
constexpr uint8_t IP_PROCESS_FRAME_END = 1;     // the batch is complete

typedef struct tag_Msg_IP_ProcessFrame_t
{
    uint8_t id;                 // IP_PROCESS_FRAME_*
} Msg_IP_ProcessFrame_t;

static_assert(sizeof(Msg_IP_ProcessFrame_t) == 1, "process frame is one byte");
static_assert(offsetof(Msg_IP_ProcessFrame_t, id) == 0, "");

typedef struct tag_IP_OverlayAttributes_t
{
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t lineWidth;          // pixels
    uint32_t lineStyle;         // 1 dashed, 2 dotted, 3 dash-dot, 4 custom, else solid
} IP_OverlayAttributes_t;

static_assert(sizeof(IP_OverlayAttributes_t) == 8, "");
static_assert(offsetof(IP_OverlayAttributes_t, red) == 0, "");
static_assert(offsetof(IP_OverlayAttributes_t, green) == 1, "");
static_assert(offsetof(IP_OverlayAttributes_t, blue) == 2, "");
static_assert(offsetof(IP_OverlayAttributes_t, lineWidth) == 3, "");
static_assert(offsetof(IP_OverlayAttributes_t, lineStyle) == 4, "");

// Geometry of one primitive (pixel coordinates of the camera picture).
typedef union tag_IP_OverlayGeometry_t
{
    struct
    {
        uint16_t point[2];      // x, y
        uint8_t pointSize;      // half arm length
        uint8_t reserved[3];
    } point;
    struct
    {
        uint16_t point[2][2];   // (x1, y1), (x2, y2)
    } line;
    struct
    {
        uint16_t topLeftPoint[2];
        uint16_t width;
        uint16_t height;
    } rect;
} IP_OverlayGeometry_t;

static_assert(sizeof(IP_OverlayGeometry_t) == 8, "");
static_assert(offsetof(IP_OverlayGeometry_t, point.point) == 0, "");
static_assert(offsetof(IP_OverlayGeometry_t, line.point) == 0, "");
static_assert(offsetof(IP_OverlayGeometry_t, rect.topLeftPoint) == 0, "");
static_assert(offsetof(IP_OverlayGeometry_t, point.pointSize) == 4, "");
static_assert(offsetof(IP_OverlayGeometry_t, point.reserved) == 5, "");
static_assert(offsetof(IP_OverlayGeometry_t, rect.width) == 4, "");
static_assert(offsetof(IP_OverlayGeometry_t, rect.height) == 6, "");

// Primitive types of Msg_IP_Overlay_t::type.
constexpr uint16_t IP_OVERLAY_CLEAR = 0;
constexpr uint16_t IP_OVERLAY_POINT = 1;
constexpr uint16_t IP_OVERLAY_LINE = 2;
constexpr uint16_t IP_OVERLAY_RECT = 3;

typedef struct tag_Msg_IP_Overlay_t
{
    uint16_t layerId;
    uint16_t type;              // IP_OVERLAY_*
    uint8_t reserved4[4];
    IP_OverlayAttributes_t attributes;
    IP_OverlayGeometry_t geometry;
} Msg_IP_Overlay_t;

static_assert(sizeof(Msg_IP_Overlay_t) == 24, "overlay is 24 bytes");
static_assert(offsetof(Msg_IP_Overlay_t, layerId) == 0, "");
static_assert(offsetof(Msg_IP_Overlay_t, type) == 2, "");
static_assert(offsetof(Msg_IP_Overlay_t, reserved4) == 4, "");
static_assert(offsetof(Msg_IP_Overlay_t, attributes) == 8, "");
static_assert(offsetof(Msg_IP_Overlay_t, attributes.lineStyle) == 12, "");
static_assert(offsetof(Msg_IP_Overlay_t, geometry) == 16, "");

// Msg_IP_CalibStatus_t::status values that a calibration answers with.
constexpr uint32_t IP_CALIB_STATUS_NEXT_STAGE = 4;     // brightness: waits for GUI_CALIB_CONTINUE
constexpr uint32_t IP_CALIB_STATUS_LAST_STAGE = 5;     // brightness: the check stage follows by itself
constexpr uint32_t IP_CALIB_STATUS_WRITTEN = 6;
constexpr uint32_t IP_CALIB_STATUS_WRITE_FAILED = 7;

typedef struct tag_Msg_IP_CalibStatus_t
{
    uint32_t status;            // IP_CALIB_STATUS_*
} Msg_IP_CalibStatus_t;

static_assert(sizeof(Msg_IP_CalibStatus_t) == 4, "");
static_assert(offsetof(Msg_IP_CalibStatus_t, status) == 0, "");

// --- System control and update service ---------------------------------

typedef struct tag_SC_CriticalError_t
{
    uint16_t appId;
    uint16_t errorNo;
} SC_CriticalError_t;

static_assert(sizeof(SC_CriticalError_t) == 4, "");
static_assert(offsetof(SC_CriticalError_t, appId) == 0, "");
static_assert(offsetof(SC_CriticalError_t, errorNo) == 2, "");

// Version a.b.c.d.
typedef struct tag_SC_SwVersion_t
{
    uint16_t major;
    uint16_t minor;
    uint16_t patch;
    uint8_t reserved6[2];
    uint32_t build;
} SC_SwVersion_t;

static_assert(sizeof(SC_SwVersion_t) == 12, "");
static_assert(offsetof(SC_SwVersion_t, major) == 0, "");
static_assert(offsetof(SC_SwVersion_t, minor) == 2, "");
static_assert(offsetof(SC_SwVersion_t, patch) == 4, "");
static_assert(offsetof(SC_SwVersion_t, reserved6) == 6, "");
static_assert(offsetof(SC_SwVersion_t, build) == 8, "");

// -1, -1 means unknown.
typedef struct tag_SC_HwVersion_t
{
    int16_t major;
    int16_t minor;
} SC_HwVersion_t;

static_assert(sizeof(SC_HwVersion_t) == 4, "");
static_assert(offsetof(SC_HwVersion_t, major) == 0, "");
static_assert(offsetof(SC_HwVersion_t, minor) == 2, "");

// Negative means no id.
typedef struct tag_SC_DeviceID_t
{
    int32_t deviceId;
} SC_DeviceID_t;

static_assert(sizeof(SC_DeviceID_t) == 4, "");
static_assert(offsetof(SC_DeviceID_t, deviceId) == 0, "");

typedef struct tag_SC_SetDate_t
{
    uint16_t year;
    uint8_t month;
    uint8_t day;
} SC_SetDate_t;

static_assert(sizeof(SC_SetDate_t) == 4, "");
static_assert(offsetof(SC_SetDate_t, year) == 0, "");
static_assert(offsetof(SC_SetDate_t, month) == 2, "");
static_assert(offsetof(SC_SetDate_t, day) == 3, "");

typedef struct tag_SC_SetTime_t
{
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
} SC_SetTime_t;

static_assert(sizeof(SC_SetTime_t) == 3, "");
static_assert(offsetof(SC_SetTime_t, hour) == 0, "");
static_assert(offsetof(SC_SetTime_t, minute) == 1, "");
static_assert(offsetof(SC_SetTime_t, second) == 2, "");

constexpr size_t SC_UPDATE_TEXT_SIZE = 256;
// The maker's update server, which a WLAN request with an empty server name
// means; the update daemon uses it as its default too.
constexpr const char SC_UPDATE_DEFAULT_SERVER[] = "update.vyx5.invalid";

// Update request; the texts are zero-terminated within their arrays.
typedef struct tag_SC_Update_t
{
    uint32_t source;                        // SC_UpdateSource_t
    char fileName[SC_UPDATE_TEXT_SIZE];     // package file name
    char server[SC_UPDATE_TEXT_SIZE];       // SFTP server; empty: the built-in one
    uint32_t debug;
} SC_Update_t;

static_assert(sizeof(SC_Update_t) == 520, "update request is 520 bytes");
static_assert(offsetof(SC_Update_t, source) == 0, "");
static_assert(offsetof(SC_Update_t, fileName) == 4, "");
static_assert(offsetof(SC_Update_t, server) == 260, "");
static_assert(offsetof(SC_Update_t, debug) == 516, "");

// --- Battery and inclinometer ---------------------------------------------

typedef struct tag_Msg_BS_BatteryStatus_t
{
    uint8_t batLevel;           // percent; 255: unknown
    uint8_t chargePinStat;
    uint8_t faultPinStat;
    uint8_t alarmPinStat;
    float batTemperature;       // degrees Celsius
    float batCurrent;           // ampere
    float batVoltage;           // volt
    float batCharge;            // millicoulomb
} Msg_BS_BatteryStatus_t;

static_assert(sizeof(Msg_BS_BatteryStatus_t) == 20, "battery status is 20 bytes");
static_assert(offsetof(Msg_BS_BatteryStatus_t, batLevel) == 0, "");
static_assert(offsetof(Msg_BS_BatteryStatus_t, chargePinStat) == 1, "");
static_assert(offsetof(Msg_BS_BatteryStatus_t, faultPinStat) == 2, "");
static_assert(offsetof(Msg_BS_BatteryStatus_t, alarmPinStat) == 3, "");
static_assert(offsetof(Msg_BS_BatteryStatus_t, batTemperature) == 4, "");
static_assert(offsetof(Msg_BS_BatteryStatus_t, batCurrent) == 8, "");
static_assert(offsetof(Msg_BS_BatteryStatus_t, batVoltage) == 12, "");
static_assert(offsetof(Msg_BS_BatteryStatus_t, batCharge) == 16, "");

typedef struct tag_Msg_IS_InclinometerData_t
{
    float pitch;                // degrees
    float roll;                 // degrees
    uint32_t status;
} Msg_IS_InclinometerData_t;

static_assert(sizeof(Msg_IS_InclinometerData_t) == 12, "");
static_assert(offsetof(Msg_IS_InclinometerData_t, pitch) == 0, "");
static_assert(offsetof(Msg_IS_InclinometerData_t, roll) == 4, "");
static_assert(offsetof(Msg_IS_InclinometerData_t, status) == 8, "");

// --- Commands of the GUI program ------------------------------------------

// Msg_GUI_MeasureCmd_t::command.
constexpr uint32_t GUI_MEASURE_START = 0;
constexpr uint32_t GUI_MEASURE_STOP = 1;        // also ends a calibration; every other word 0
constexpr uint32_t GUI_MEASURE_SET_MODE = 2;    // `manual` says which

typedef struct tag_Msg_GUI_MeasureCmd_t
{
    uint32_t norm;              // 0 ECE, else SAE
    uint32_t command;           // GUI_MEASURE_*
    uint32_t manual;            // 1 automatic mode off
    uint32_t vehicleType;
    uint32_t beamCode;
    uint32_t side;              // 0 left beam
    uint32_t aiming;
    float inclination;          // target vertical inclination in percent
} Msg_GUI_MeasureCmd_t;

static_assert(sizeof(Msg_GUI_MeasureCmd_t) == 32, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, norm) == 0, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, command) == 4, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, manual) == 8, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, vehicleType) == 12, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, beamCode) == 16, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, side) == 20, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, aiming) == 24, "");
static_assert(offsetof(Msg_GUI_MeasureCmd_t, inclination) == 28, "");

// Msg_GUI_CalibCmd_t::command. The brightness calibration's later stages
// begin with GUI_CALIB_CONTINUE; the write takes both write commands in turn.
constexpr uint32_t GUI_CALIB_START_BLACK_LEVEL = 0;
constexpr uint32_t GUI_CALIB_START_HV = 1;
constexpr uint32_t GUI_CALIB_START_HV_CHECK = 2;
constexpr uint32_t GUI_CALIB_START_ILLUMINATION = 3;
constexpr uint32_t GUI_CALIB_WRITE_FIRST = 4;
constexpr uint32_t GUI_CALIB_WRITE_SECOND = 5;
constexpr uint32_t GUI_CALIB_CONTINUE = 6;

typedef struct tag_Msg_GUI_CalibCmd_t
{
    uint32_t command;           // GUI_CALIB_*
} Msg_GUI_CalibCmd_t;

static_assert(sizeof(Msg_GUI_CalibCmd_t) == 4, "");
static_assert(offsetof(Msg_GUI_CalibCmd_t, command) == 0, "");

// Which camera frames the GUI wants.
constexpr uint32_t GUI_IMAGE_PROVIDER_RAW = 1;
constexpr uint32_t GUI_IMAGE_PROVIDER_PROCESSED = 2;

typedef struct tag_Msg_GUI_ImageProvider_t
{
    uint32_t provider;          // GUI_IMAGE_PROVIDER_*
} Msg_GUI_ImageProvider_t;

static_assert(sizeof(Msg_GUI_ImageProvider_t) == 4, "");
static_assert(offsetof(Msg_GUI_ImageProvider_t, provider) == 0, "");

typedef struct tag_Msg_GUI_NiveauValues_t
{
    float normedPitch;          // percent
    float normedRoll;           // percent
} Msg_GUI_NiveauValues_t;

static_assert(sizeof(Msg_GUI_NiveauValues_t) == 8, "");
static_assert(offsetof(Msg_GUI_NiveauValues_t, normedPitch) == 0, "");
static_assert(offsetof(Msg_GUI_NiveauValues_t, normedRoll) == 4, "");
