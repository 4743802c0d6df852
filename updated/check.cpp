/*
 * Decides whether an update may start, and settles at start-up what an earlier one left behind,
 * from the updateState variable of the U-Boot environment and the kernel command line.
 * checkForUpdate turns away a wrong boot device or a busy state first and then hands over to the
 * USB or the WLAN check. checkUpdateState is its counterpart: it puts updateState back to
 * "inactive" after a finished or cut-off update, without which checkForUpdate would go on
 * answering 6. Mind the codes: 0 means ready in the first and nothing to resume in the second.
 */
#include "check.h"

#include "bootdevice.h"
#include "devicepath.h"
#include "fetch.h"
#include "helper.h"
#include "hostops.h"
#include "updateconstants.h"
#include "wrenutils.h"

using namespace UpdateConstants;
using vyx::devicePath;

namespace {

std::string usbPackage()
{
    return devicePath("/mnt/usb/" + PACKAGE_FILE);
}

void setUpdateState(const std::string &value)
{
    setUbootEnvironmentVariable(UBOOT_VAR_UPDATE_STATE, value, 0);
}

} // namespace

std::string SU_Check::bootDevice()
{
    std::string cmdline;
    if (!readFile(devicePath("/proc/cmdline"), cmdline))
        return "";
    return bootDeviceOf(cmdline);
}

int SU_Check::checkForUpdate(tag_SC_UpdateSource_t source, const unsigned *version, bool debug,
                             const std::string &server, std::string &directory)
{
    // An unreadable command line gives "" from bootDevice, which differs from NAND as well, so an
    // unknown boot device is refused with 1.
    if (bootDevice() != BOOT_DEVICE_NAND) {
        d_syslog(6, "checkForUpdate: error, not booted from nand\n");
        return 1;
    }
    std::string state;
    getUbootEnvironmentVariable(UBOOT_VAR_UPDATE_STATE, state);
    if (state != UPDATE_STATE_INACTIVE) {
        d_syslog(6, "checkForUpdate: error, unexpected state of uboot environment variable updateState: %s\n",
                 state.c_str());
        return 6;
    }
    switch (source) {
    case SC_UPDATE_SOURCE_WLAN:
        return checkUpdateWLAN(version, debug, server, directory);
    case SC_UPDATE_SOURCE_USB:
        return checkUpdateUSB();
    default:
        d_syslog(6, "checkForUpdate: error, wrong source. Shoudl either be \"usb\" or \"wlan\"\n");
        return 1;
    }
}

int SU_Check::checkUpdateUSB()
{
    // Presence is enough here. The stick's version is compared after unpacking, in
    // SU_Fetch::transferUpdatePackageToLocalPartition.
    if (fileOrPathExists(usbPackage())) {
        d_syslog(6, "checkUpdateUSB: file found on usb stick, ready for update over usb stick\n");
        return 0;
    }
    d_syslog(6, "checkUpdateUSB: error, update file not found on usb stick\n");
    return 3;
}

int SU_Check::checkUpdateWLAN(const unsigned *version, bool debug, const std::string &server,
                              std::string &directory)
{
    directory.clear();
    std::string text;
    // Whatever status the download gives, the caller sees 4; the status itself goes to the log
    // alone.
    if (const int status = SU_Fetch::fetchVersionFromSftpServer(server, directory, text)) {
        d_syslog(6, "checkUpdateWLAN: error, connecting to update server failed. Error: %d", status);
        return 4;
    }
    switch (SU_Helper::checkVersions(version, text)) {
    case 1:
        d_syslog(6, "checkUpdateWLAN: update server access ok (1), versions ok, ready for update over wlan");
        return 0;
    case 0:
        // Debug lifts the "not newer" answer and nothing else: an incompatible version still ends
        // in 5 and an unreadable text in 4.
        if (!debug) {
            d_syslog(6, "checkUpdateWLAN: no update available");
            return 2;
        }
        d_syslog(6, "checkUpdateWLAN: enabling debug update for same or older verion");
        d_syslog(6, "checkUpdateWLAN: update server access ok (2), versions ok, ready for update over wlan");
        return 0;
    case 2:
        d_syslog(6, "checkUpdateWLAN: invalid device version in version file");
        return 5;
    default:
        d_syslog(6, "checkUpdateWLAN: other error fetching the update info");
        return 4;
    }
}

int SU_Check::checkUpdateState()
{
    std::string state;
    // Without a readable state nothing is written and the start-up goes on as if no update were
    // pending.
    if (!getUbootEnvironmentVariable(UBOOT_VAR_UPDATE_STATE, state))
        return 0;
    if (state == UPDATE_STATE_INACTIVE) {
        d_syslog(6, "checkUpdateState: no pending update.\n");
    } else if (state == UPDATE_STATE_STEP_SDCARD) {
        d_syslog(6, "checkUpdateState: update pending.\n");
        return 1;
    } else if (state == UPDATE_STATE_STEP_NAND) {
        d_syslog(6, "v: update done.\n");
        // A power cut before the installer wrote its result must not lose it.
        std::string result;
        if (!getUbootEnvironmentVariable(UBOOT_VAR_UPDATE_RESULT, result))
            setUbootEnvironmentVariable(UBOOT_VAR_UPDATE_RESULT, UPDATE_RESULT_SUCCESS, 0);
        // The state is written after the result. If power fails between the two, the next start
        // finds the same state and passes through here again; the other order could leave
        // "inactive" with no result.
        setUpdateState(UPDATE_STATE_INACTIVE);
    } else if (state == UPDATE_STATE_ACTIVE && bootDevice() == BOOT_DEVICE_NAND) {
        // The first stage was cut off before it switched to the SD card: the
        // old system still runs, and "active" would refuse every later update.
        d_syslog(6, "checkUpdateState: interrupted update, rollback.\n");
        // Unlike the finished case this replaces a result that is already there, again before the
        // state is reset.
        setUbootEnvironmentVariable(UBOOT_VAR_UPDATE_RESULT, UPDATE_RESULT_ROLLBACK, 0);
        setUpdateState(UPDATE_STATE_INACTIVE);
    } else {
        d_syslog(6, "checkUpdateState: unknown update state.\n");
    }
    return 0;
}
