// The update daemon's decoders of outside input. The first byte picks one:
// 0 a broker payload (second byte: the received pair) of the size that is
// left, 1 the version file's first line, 2 a hw_version value, 3 a device_id
// value, 4 the progress file read in pieces of at most 10 bytes, 5 a package
// version against an installed one from the next 16 bytes, 6 a kernel
// command line.
#include "bootdevice.h"
#include "decoders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t receivedPairs[][2] = {
    {APP_ID_GUI, MSG_ID_GUI_INIT_DONE},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_HW_VERSION},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DEVICE_ID},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_START_UPDATE},
    {APP_ID_GUI, MSG_ID_GUI_START_UPDATE},
    {APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT},
    {APP_ID_GUI, MSG_ID_GUI_CLEAR_UPDATE_RESULT},
};
constexpr size_t PAIRS = sizeof receivedPairs / sizeof receivedPairs[0];

void payload(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    const uint32_t *pair = receivedPairs[data[0] % PAIRS];
    --size;
    // Exactly as large as the broker's buffer, so a read past it is caught.
    std::unique_ptr<uint8_t[]> bytes(size ? new uint8_t[size] : nullptr);
    if (size)
        std::memcpy(bytes.get(), data + 1, size);
    const sMsgHeader_t header{QUORIX_SYNC_WORD, pair[0], pair[1], 0, uint32_t(size), 0, 0};
    refreshd::ReceivedRecord record;
    if (refreshd::decodeRecord(header, bytes.get(), record) != (size >= refreshd::recordSize(pair[0], pair[1])))
        std::abort();
}

void progress(const char *data, size_t size)
{
    for (size_t at = 0; at < size; at += 10) {
        const size_t piece = size - at < 10 ? size - at : 10;
        const size_t count = refreshd::progressRecordsInRead(data + at, piece);
        if (count > piece || (count < piece && data[at + count - 1] != 'c'))
            std::abort();
        for (size_t i = 0; i < count; ++i)
            refreshd::progressState(data[at + i]);
        if (count < piece || (count && data[at + count - 1] == 'c'))
            return;
    }
}

void versions(const uint8_t *data, size_t size)
{
    unsigned installed[4] = {};
    const size_t head = size < sizeof installed ? size : sizeof installed;
    std::memcpy(installed, data, head);
    const std::string text(reinterpret_cast<const char *>(data + head), size - head);
    const int result = refreshd::compareVersions(installed, text);
    if (result != 0 && result != 1 && result != 2 && result != 4)
        std::abort();
    // The same version is never newer.
    char same[64];
    std::snprintf(same, sizeof same, "%u.%u.%u.%u", installed[0], installed[1], installed[2], installed[3]);
    if (refreshd::compareVersions(installed, same) != 0)
        std::abort();
}

void cmdline(const std::string &text)
{
    const std::string device = UpdateConstants::bootDeviceOf(text);
    if (!device.empty() && device != UpdateConstants::BOOT_DEVICE_NAND
        && device != UpdateConstants::BOOT_DEVICE_SDCARD)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    switch (data[0] % 7) {
    case 0:
        payload(data + 1, size - 1);
        break;
    case 1:
        refreshd::parseSwVersion(text.substr(0, text.find('\n')));
        break;
    case 2: {
        SC_HwVersion_t v;
        refreshd::parseHwVersion(text, v);
        break;
    }
    case 3: {
        SC_DeviceID_t id;
        refreshd::parseDeviceId(text, id);
        break;
    }
    case 4:
        progress(text.data(), text.size());
        break;
    case 5:
        versions(data + 1, size - 1);
        break;
    default:
        cmdline(text);
    }
    return 0;
}
