/*
 * Gives the update steps their package checks and mounting, with log lines and mapped device
 * paths, and holds the way back to the old system. The checks and the mount report to their caller
 * and change no update state. rollback works on the U-Boot environment, in flash and through its
 * variables, and finishes by restarting the device.
 */
#include "helper.h"

#include "decoders.h"
#include "devicepath.h"
#include "hostops.h"
#include "updateconstants.h"
#include "wrenutils.h"

using namespace UpdateConstants;
using vyx::devicePath;

namespace {

constexpr int ENV_WRITE_ATTEMPTS = 3;

void setVariable(const std::string &name, const std::string &value)
{
    setUbootEnvironmentVariable(name, value, 0);
}

} // namespace

int SU_Helper::verifyUpdateFile()
{
    d_syslog(6, "verifyUpdateFile(): verify update partition\n");
    return checkMD5Sum(devicePath(UPDATE_DIR) + "/update", "md5ChkSum.txt");
}

int SU_Helper::checkVersions(const unsigned *installed, const std::string &text)
{
    const int result = refreshd::compareVersions(installed, text);
    switch (result) {
    case 4:
        d_syslog(6, "update: checkVersions(): software version number on server \"%s\" does not match expected format.\n",
                 text.c_str());
        break;
    case 2:
        d_syslog(6, "checkVersions(): update software versions are incompatible\n");
        break;
    case 1:
        d_syslog(6, "checkVersions(): update software version is newer than version on device\n");
        break;
    default:
        d_syslog(6, "checkVersions(): update software version is older than or same as version on device\n");
    }
    return result;
}

int SU_Helper::mountPartition(const std::string &device, const std::string &directory)
{
    d_syslog(6, "mountPartition(): mounting partition: %s", device.c_str());
    const std::string dir = devicePath(directory);
    // The root is made writable only when the directory has to be created; an existing mount point
    // needs no remount.
    if (!fileOrPathExists(dir)) {
        remountRoot(1);
        if (!createDirectory(dir))
            return 0;
        remountRoot(0);
    }
    // The leading :: selects the free function. Without it the name would find this method, which
    // would call itself without end.
    return ::mountPartition(devicePath(device), dir);
}

void SU_Helper::rollback(bool restoreEnv)
{
    d_syslog(6, "rollback(): restore system state.\n");
    if (restoreEnv) {
        const std::string backup = devicePath(BACKUP_UBOOT_ENV);
        const std::string partition = devicePath(MTD_UBOOT_ENV);
        if (fileExistsAndNonzero(backup)) {
            // Flash has to be erased before it is written, so each attempt starts with a fresh
            // erase. After a third failed write the code still goes on to set the variables below.
            for (int attempt = 0; attempt < ENV_WRITE_ATTEMPTS; ++attempt) {
                eraseFlash(partition);
                if (nandWrite(partition, backup, 0))
                    break;
            }
        } else {
            d_syslog(6, "rollback(): error, uboot env file is missing.\n");
        }
    }
    // These come after the restore because the backup replaces the whole environment and would
    // undo them if they were set first.
    setVariable(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_INACTIVE);
    setVariable(UBOOT_VAR_BOOT_FROM, BOOT_DEVICE_NAND);
    setVariable(UBOOT_VAR_UPDATE_RESULT, UPDATE_RESULT_ROLLBACK);
    ::reboot();
}
