/*
 * Reads and writes the device's version numbers and id. Each getter first puts a fallback into its
 * output, then hands the text it read to a parser, logs the outcome and returns 0 in every case,
 * so a caller sees a failure in the values and not in the return code. The setters format their
 * numbers into a stack buffer and leave the length check and the write to storeVariable.
 */
#include "versionif.h"

#include "decoders.h"
#include "devicepath.h"
#include "hostops.h"
#include "updateconstants.h"
#include "wrenutils.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const std::string SW_VERSION_FILE = "/etc/vyx-version.txt";
const std::string UBOOT_VAR_HW_VERSION = "hw_version";

// Writes `text` (snprintf gave `length` for a buffer of `capacity`) to the
// U-Boot variable `name`: 0 when written, 1 after a line saying why not.
int storeVariable(const std::string &name, const char *text, int length, size_t capacity)
{
    // snprintf returns the length the whole text needs without its terminator, so a length equal
    // to the capacity already means a cut text: a buffer of 16 takes 15 characters. A negative
    // length reports a formatting error.
    if (length < 0 || size_t(length) >= capacity) {
        d_syslog(6, "UpdateService: error, failed to create command string to set %s in u-boot environment\n",
                 name.c_str());
        return 1;
    }
    if (!setUbootEnvironmentVariable(name, text, 0)) {
        d_syslog(6, "UpdateService: error, failed to set %s in u-boot environment\n", name.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int SU_VersionIF::getSwVersion(tag_SC_SwVersion_t *v)
{
    *v = tag_SC_SwVersion_t{};
    const std::string path = vyx::devicePath(SW_VERSION_FILE);
    if (!fileOrPathExists(path)) {
        d_syslog(6, "UpdateService: software version file does not exist.\n");
    } else {
        std::ifstream file(path);
        std::string line;
        if (!file)
            d_syslog(6, "UpdateService: failed to open software version file.\n");
        else if (std::getline(file, line))
            *v = refreshd::parseSwVersion(line);
    }
    d_syslog(6, "UpdateService: Software Version: %hu.%hu.%hu.%u\n", v->major, v->minor, v->patch, v->build);
    return 0;
}

int SU_VersionIF::getHwVersion(tag_SC_HwVersion_t *v)
{
    *v = tag_SC_HwVersion_t{-1, -1};
    std::string value;
    // A failed read does not end the method: value still goes to the parser, whose result alone
    // picks the closing log line.
    if (!getUbootEnvironmentVariable(UBOOT_VAR_HW_VERSION, value))
        d_syslog(6, "UpdateService: warning, unable to get hardware version\n");
    if (refreshd::parseHwVersion(value, *v))
        d_syslog(6, "UpdateService: Hardware Version: %d.%d\n", v->major, v->minor);
    else
        d_syslog(6, "UpdateService: failed to extract hardware revision from u-boot environment variable hw_version.\n");
    return 0;
}

int SU_VersionIF::getDeviceID(tag_SC_DeviceID_t *v)
{
    v->deviceId = -1;
    std::string value;
    if (!getUbootEnvironmentVariable(UpdateConstants::UBOOT_VAR_DEVICE_ID, value))
        d_syslog(6, "UpdateService: warning, unable to get device id\n");
    if (refreshd::parseDeviceId(value, *v))
        d_syslog(6, "UpdateService: Device Id: %d\n", v->deviceId);
    else
        d_syslog(6, "UpdateService: failed to extract deviceID from u-boot environment variable device_id.\n");
    return 0;
}

int SU_VersionIF::setHwVersion(tag_SC_HwVersion_t *v)
{
    char text[16];
    // snprintf fills text before storeVariable starts, as all arguments are evaluated first.
    // Version 3.1 gives "3.1" with length 3; two ten-digit numbers would need 21 characters and
    // are refused.
    return storeVariable(UBOOT_VAR_HW_VERSION, text, std::snprintf(text, sizeof text, "%d.%d", v->major, v->minor),
                         sizeof text);
}

int SU_VersionIF::setDeviceID(tag_SC_DeviceID_t *v)
{
    char text[16];
    return storeVariable(UpdateConstants::UBOOT_VAR_DEVICE_ID, text,
                         std::snprintf(text, sizeof text, "%d", v->deviceId), sizeof text);
}
