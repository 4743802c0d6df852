#include "updater.h"

#include "check.h"
#include "devicepath.h"
#include "fetch.h"
#include "helper.h"
#include "hostops.h"
#include "updateconstants.h"
#include "wrenutils.h"

using namespace UpdateConstants;
using vyx::devicePath;

namespace {

int exitCode(int status)
{
    return (status >> 8) & 255;
}

std::string updateState()
{
    std::string state;
    getUbootEnvironmentVariable(UBOOT_VAR_UPDATE_STATE, state);
    return state;
}

// After a failed installer run. While updateState still reads "active" the
// installer changed nothing that a boot would act on: the update is dropped
// and the SD update partition emptied. Once it reads anything else the
// installer had handed over to the next boot (the SD card's root is on that
// partition), so the environment and the partition stay as they are.
void abandonFailedRun()
{
    if (updateState() == UPDATE_STATE_ACTIVE) {
        setUbootEnvironmentVariable(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_INACTIVE, 0);
        unmountPartition(devicePath(MOUNT_SDUPDATE), 1);
    } else {
        unmountPartition(devicePath(MOUNT_SDUPDATE), 0);
    }
}

// The installer's exit code when its U-Boot write failed.
constexpr int INSTALLER_EXIT_UBOOT = 7;

// After that exit: U-Boot could not be put back either (the installer's reason).
bool ubootLeftUnrestored()
{
    std::string reason;
    return getUbootEnvironmentVariableValue(UBOOT_VAR_UPDATE_ERROR, reason) && reason == UPDATE_ERROR_UBOOT_UNRESTORED;
}

// How a stage ran its program: the log prefix and whether the script may stand in.
struct Runner
{
    const char *caller;
    const char *installerLine;   // before the installer runs
};

// Runs the installer, else the script when `scriptAllowed`: 0, 9, 7 when the
// installer left U-Boot unrestored, or -1 when neither exists.
int runStage(const Runner &runner, bool scriptAllowed)
{
    const std::string installer = devicePath(INSTALLER_PATH);
    if (isFileExecutable(installer)) {
        d_syslog(6, "%s", runner.installerLine);
        const int status = executeSystemCommand(installer);
        if (status == 0)
            return 0;
        d_syslog(6, "%s(): error running installer from %s: status: %d\n", runner.caller, installer.c_str(),
                 exitCode(status));
        return exitCode(status) == INSTALLER_EXIT_UBOOT && ubootLeftUnrestored() ? SU_Updater::UBOOT_UNRESTORED : 9;
    }
    const std::string script = devicePath(UPDATE_SCRIPT_PATH);
    if (scriptAllowed && isFileExecutable(script)) {
        d_syslog(6, "%s(): fallback to default update script\n", runner.caller);
        const int status = executeSystemCommand(script);
        if (status == 0)
            return 0;
        d_syslog(6, "%s(): error running installer script from %s: %d\n", runner.caller, script.c_str(),
                 exitCode(status));
        return 9;
    }
    return -1;
}

} // namespace

void closeFifo(std::ofstream &progress)
{
    progress << PROGRESS_CLOSE;
    progress.flush();
    progress.close();
}

int SU_Updater::checkForUpdate(tag_SC_UpdateSource_t source, const tag_SC_SwVersion_t &version,
                               const std::string &server, std::string &directory, bool debug)
{
    if (source == 0) {
        d_syslog(6, "check update invalid update source\n");
        return 1;
    }
    if (source == SC_UPDATE_SOURCE_WLAN && server.empty()) {
        d_syslog(6, "environment check: wlan source but no valid server\n");
        return 1;
    }
    const unsigned numbers[4] = {version.major, version.minor, version.patch, version.build};
    return SU_Check::checkForUpdate(source, numbers, debug, server, directory);
}

int SU_Updater::triggerUpdate(tag_SC_UpdateSource_t source, const tag_SC_SwVersion_t &version,
                              const std::string &server, const std::string &directory, bool debug)
{
    // Appending: the installer appends its records to the same file, and the
    // "c" of a failure must come after them, not over the first one.
    std::ofstream progress(devicePath(PROGRESS_FILE), std::ios::out | std::ios::app);
    const unsigned numbers[4] = {version.major, version.minor, version.patch, version.build};
    const std::string updateDir = devicePath(UPDATE_DIR);
    const std::string mountPoint = devicePath(MOUNT_SDUPDATE);
    auto fail = [&progress](int code) {
        closeFifo(progress);
        return code;
    };

    if (source == 0) {
        d_syslog(6, "triggerUpdate invalid update source\n");
        return fail(1);
    }
    if (source == SC_UPDATE_SOURCE_USB && SU_Check::checkUpdateUSB() == 3)
        return fail(3);
    if (fileOrPathExists(updateDir)) {
        d_syslog(6, "update: trigger update: cleaning update directory\n");
        if (!removeDirectory(updateDir)) {
            d_syslog(6, "update: trigger update: error, could not remove \"%s\"\n", updateDir.c_str());
            return fail(9);
        }
    }
    if (!createDirectory(updateDir)) {
        d_syslog(6, "update: trigger update: error, could not create \"%s\"\n", updateDir.c_str());
        return fail(9);
    }

    const int fetched = SU_Fetch::transferUpdatePackageToLocalPartition(source, numbers, server, directory, debug);
    if (fetched == 2 && !debug) {
        d_syslog(6, "update: trigger update: error, update not needed\n");
        unmountPartition(mountPoint, 1);
        return fail(2);
    }
    if (fetched != 0 && fetched != 2) {
        d_syslog(6, "update: trigger update: error, failed fetching update package to local sdcard partition\n");
        unmountPartition(mountPoint, 1);
        return fail(fetched);
    }

    if (!fileOrPathExists(updateDir + "/update")) {
        d_syslog(6, "update: trigger update: failed to create symbolic link from update file to update partition\n");
        unmountPartition(mountPoint, 1);
        if (fileOrPathExists(updateDir))
            closeFifo(progress);
        return 9;
    }
    // Refused while the partition is mounted there; createLink logs that.
    createLink(updateDir + "/update", mountPoint, 1);

    if (const int ran = triggerUpdateMechanism(debug)) {
        d_syslog(6, "update: trigger update: trigger update: failed to perform update\n");
        abandonFailedRun();
        return fail(ran == UBOOT_UNRESTORED ? ran : 9);
    }
    progress.close();
    return 0;
}

int SU_Updater::triggerUpdateMechanism(bool debug)
{
    d_syslog(6, "triggerUpdateMechanism(): trigger update mechanism ...\n");
    setUbootEnvironmentVariable(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_ACTIVE, 0);
    d_syslog(6, "triggerUpdateMechanism(): all preparations finished successfully, performing first update step\n");
    const int ran = runStage({"triggerUpdateMechanism", "triggerUpdateMechanism(): running installer\n"}, debug);
    if (ran >= 0)
        return ran;
    d_syslog(6, "triggerUpdateMechanism(): error, no updater found\n");
    // This update's installer never ran, so a saved environment is an older
    // update's: writing it back would lose what was set since.
    SU_Helper::rollback(false);
    return 6;
}

int SU_Updater::resumeUpdate()
{
    d_syslog(6, "resumeUpdate(): resuming update ...\n");
    const int ran = runStage({"resumeUpdate", "resumeUpdate(): executing deployer from update package ...\n"}, true);
    if (ran >= 0)
        return ran;
    d_syslog(6, "resumeUpdate(): error, deployer inside update package (path: \"%s\" does not exist or is not an "
                "executable\n",
             devicePath(INSTALLER_PATH).c_str());
    SU_Helper::rollback(true);
    return 6;
}
