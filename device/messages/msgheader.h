#pragma once
// The broker message header and the application ids, shared by the GUI
// program, the update daemon and the device simulator. Fixed-width types only:
// the layout is the wire format (little-endian, no padding).

#include <cstddef>
#include <cstdint>

// Sync word of every data message.
constexpr uint32_t QUORIX_SYNC_WORD = 0xFA5005B0;

// Value of the sender word: the GUI program writes 0, the update daemon 1.
constexpr uint32_t QUORIX_SENDER_GUI = 0;
constexpr uint32_t QUORIX_SENDER_UPDATER = 1;

// Application ids: a message is addressed by (application id, message id).
constexpr uint32_t APP_ID_SYSTEM_CONTROL = 32;   // also carries the update service's messages
constexpr uint32_t APP_ID_SENSOR_GRABBER = 33;   // camera sensor grabber
constexpr uint32_t APP_ID_BATTERY = 34;
constexpr uint32_t APP_ID_INCLINOMETER = 36;
constexpr uint32_t APP_ID_IMAGE_PROCESSING = 48;
constexpr uint32_t APP_ID_GUI = 49;
constexpr uint32_t APP_ID_VIDEO_WRITER = 64;

typedef struct tag_sMsgHeader_t
{
    uint32_t syncWord;      // QUORIX_SYNC_WORD
    uint32_t appId;
    uint32_t msgId;
    uint32_t sender;        // QUORIX_SENDER_GUI or QUORIX_SENDER_UPDATER
    uint32_t payloadSize;   // bytes of payload following the header
    uint32_t reserved1;     // 0
    uint32_t reserved2;     // 0
} sMsgHeader_t;

static_assert(sizeof(sMsgHeader_t) == 28, "sMsgHeader_t is 28 bytes");
static_assert(offsetof(sMsgHeader_t, appId) == 4, "appId at 4");
static_assert(offsetof(sMsgHeader_t, msgId) == 8, "msgId at 8");
static_assert(offsetof(sMsgHeader_t, sender) == 12, "sender at 12");
static_assert(offsetof(sMsgHeader_t, payloadSize) == 16, "payloadSize at 16");
static_assert(offsetof(sMsgHeader_t, reserved1) == 20, "reserved1 at 20");
static_assert(offsetof(sMsgHeader_t, reserved2) == 24, "reserved2 at 24");
