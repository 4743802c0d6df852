/*
 * Turns broker payloads, version texts and progress letters into typed values or small codes,
 * keeping no state between calls. decodeRecord takes the expected length from recordSize and
 * copies the record once the payload is known to be long enough. The hardware version and device
 * id parsers store -1 when the text does not scan, so a caller that ignores the returned false
 * still finds a marker.
 */
#include "decoders.h"

#include "updateconstants.h"

#include <cstdio>
#include <cstring>

namespace refreshd {

namespace {

struct RecordEntry
{
    uint32_t appId;
    uint32_t msgId;
    uint32_t size;
};

// The received pairs that carry a record.
constexpr RecordEntry recordTable[] = {
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_HW_VERSION, sizeof(SC_HwVersion_t)},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DEVICE_ID, sizeof(SC_DeviceID_t)},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_START_UPDATE, sizeof(SC_Update_t)},
    {APP_ID_GUI, MSG_ID_GUI_START_UPDATE, sizeof(SC_Update_t)},
};

} // namespace

uint32_t recordSize(uint32_t appId, uint32_t msgId)
{
    for (const RecordEntry &e : recordTable) {
        if (e.appId == appId && e.msgId == msgId)
            return e.size;
    }
    return 0;
}

bool decodeRecord(const sMsgHeader_t &header, const void *payload, ReceivedRecord &record)
{
    const uint32_t size = recordSize(header.appId, header.msgId);
    // A longer payload is accepted and its surplus ignored. A pair without a record has size 0 and
    // passes with any length, so true does not mean that `record` was filled.
    if (header.payloadSize < size)
        return false;
    // Keeps a null payload away from memcpy, which must not get a null pointer even for zero
    // bytes.
    if (size)
        std::memcpy(&record, payload, size);
    return true;
}

SC_SwVersion_t parseSwVersion(const std::string &firstLine)
{
    SC_SwVersion_t v{};
    std::sscanf(firstLine.c_str(), "%hu.%hu.%hu.%ud", &v.major, &v.minor, &v.patch, &v.build);
    return v;
}

bool parseHwVersion(const std::string &value, SC_HwVersion_t &version)
{
    // Scanning into locals keeps a half-read text such as "2" from leaving a new major beside an
    // old minor.
    unsigned short major = 0;
    unsigned short minor = 0;
    if (std::sscanf(value.c_str(), "%hu.%hu", &major, &minor) != 2) {
        version = SC_HwVersion_t{-1, -1};
        return false;
    }
    version = SC_HwVersion_t{static_cast<int16_t>(major), static_cast<int16_t>(minor)};
    return true;
}

bool parseDeviceId(const std::string &value, SC_DeviceID_t &id)
{
    int parsed = -1;
    if (std::sscanf(value.c_str(), "%d", &parsed) != 1) {
        id.deviceId = -1;
        return false;
    }
    id.deviceId = parsed;
    return true;
}

uint32_t progressState(char record)
{
    using namespace UpdateConstants;
    const struct
    {
        const std::string &letter;
        uint32_t state;
    } table[] = {
        {PROGRESS_ACTIVE, SC_UPDATE_STATE_ACTIVE},
        {PROGRESS_SDCARD, SC_UPDATE_STATE_STEP_SDCARD},
        {PROGRESS_RESTORE, SC_UPDATE_STATE_ROLLBACK},
        {PROGRESS_CLOSE, SC_UPDATE_STATE_REBOOT},
    };
    for (const auto &e : table) {
        if (e.letter[0] == record)
            return e.state;
    }
    return 0;
}

int compareVersions(const unsigned *installed, const std::string &text)
{
    enum { OLDER = 0, NEWER = 1, INCOMPATIBLE = 2, UNREADABLE = 4 };
    unsigned p[4];
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &p[0], &p[1], &p[2], &p[3]) != 4)
        return UNREADABLE;
    if (p[1] != installed[1]) {
        // The second number names the compatible line, except between 0.x versions.
        if (p[0] != 0)
            return INCOMPATIBLE;
        if (installed[0] != 0)
            return OLDER;
    } else if (p[0] != installed[0]) {
        return p[0] > installed[0] ? NEWER : OLDER;
    }
    if (p[2] != installed[2])
        return p[2] > installed[2] ? NEWER : OLDER;
    return p[3] > installed[3] ? NEWER : OLDER;
}

size_t progressRecordsInRead(const char *data, size_t size)
{
    // For a read of "ascr" the result is 3: the 'c' itself still counts as a record, the 'r' after
    // it does not.
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == UpdateConstants::PROGRESS_CLOSE[0])
            return i + 1;
    }
    return size;
}

} // namespace refreshd
