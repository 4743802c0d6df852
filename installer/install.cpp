/*
 * Takes a device through a flash update in two stages, one per run of the program, with a reboot
 * ending each. run() first makes sure it executes from the update directory; if not, it copies the
 * package there and passes on the exit code of the copy it starts. Otherwise the stored update
 * state picks prepareUpdate or performUpdate, both sequences of steps in which a failure chooses
 * the exit code and the way back. Failures before a partition is flashed go to resetAndReboot;
 * later ones mostly enter the restore chain, which ends there too. The tables fix the order of
 * dumps, settings and restores, and what must outlive a reboot lies in U-Boot variables and backup
 * files.
 */
#include "install.h"

#include "bootdevice.h"
#include "devicepath.h"
#include "hostops.h"
#include "updateconstants.h"
#include "wrenutils.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace UpdateConstants;
using vyx::devicePath;
namespace fs = std::filesystem;

namespace {

constexpr useconds_t SHORT_PAUSE = 1000;     // after "a", "s" and a stage's "c"
constexpr useconds_t LONG_PAUSE = 1000000;   // after "r" and the rollback's "c"
constexpr unsigned long MIN_BACKUP_SPACE = 157286400; // 150 MiB
// Tries in total, not extra ones after a first. The bound holds for flashWithRetries and for the
// separate loop in updateRootfs.
constexpr int TRIES = 3;

// Writes one progress letter, flushed for the daemon reading it, then pauses.
void letter(std::ostream &progress, const std::string &text, useconds_t pause)
{
    progress << text;
    // Without the flush the letter could sit in the stream's buffer through the pause and be lost
    // in a reboot that follows.
    progress.flush();
    usleep(pause);
}

std::string updateFile(const std::string &packagePath)
{
    return devicePath(UPDATE_DIR) + "/" + packagePath;
}

// Up to three erase-and-write tries; `pad` as nandWrite takes it.
bool flashWithRetries(const std::string &device, const std::string &image, int pad)
{
    for (int i = 0; i < TRIES; ++i) {
        // NAND has to be erased before it is programmed, and a failed write may leave part of the
        // image behind, so the erase belongs inside the loop and every try begins with it.
        eraseFlash(devicePath(device));
        if (nandWrite(devicePath(device), image, pad))
            return true;
    }
    return false;
}

bool setVariable(const std::string &name, const std::string &value)
{
    return setUbootEnvironmentVariable(name, value, 0) != 0;
}

int exitCode(int status)
{
    // The status is read as a wait status, not as an exit code. A child that returns 7 shows up as
    // 1792 on Linux and WEXITSTATUS turns it back into 7; a command that could not be started (-1)
    // or a child ended by a signal becomes 1.
    return status == -1 || !WIFEXITED(status) ? 1 : WEXITSTATUS(status);
}

bool samePath(const std::string &a, const std::string &b)
{
    std::error_code ea, eb;
    // weakly_canonical resolves links in the part of the path that exists and tidies the rest, so
    // a missing tail is no error. Any error makes the paths count as different.
    const fs::path ca = fs::weakly_canonical(a, ea);
    const fs::path cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// The backups of stage 1, in dump order.
struct Dump
{
    // Marks a row that createBackup skips unless it is told that U-Boot will be rewritten.
    bool ubootOnly;
    const char *before;
    const std::string &device;
    const std::string &file;
    const char *failure;
};

// The file in each row is what a rollback reads later: restoreUboot takes the first, the RESTORES
// table the other four. A partition must therefore keep the same device and file pairing in both
// tables.
const Dump DUMPS[] = {
    {true, "deployer: creating uboot backup", MTD_UBOOT, BACKUP_UBOOT,
     "deployer: error, failed to backup uboot partition"},
    {false, "deployer: creating uboot env backup", MTD_UBOOT_ENV, BACKUP_UBOOT_ENV,
     "deployer: error, error, failed to backup uboot env partition"},
    {false, "deployer: creating kernel backup", MTD_KERNEL, BACKUP_KERNEL,
     "deployer: error, error, failed to backup kernel partition"},
    {false, "deployer: creating rootfs backup", MTD_ROOTFS, BACKUP_ROOTFS,
     "deployer: error, error, failed to backup rootfs partition"},
    {false, "deployer: creating dtb backup", MTD_DTB, BACKUP_DTB,
     "deployer: error, error, failed to backup dtb partition"},
};

// The boot scripts and stage variables of stage 1, in writing order.
struct Setting
{
    // A literal name such as "bootcmd" creates a temporary string. Brace initialisation of this
    // aggregate extends its life to that of the table; a constructor taking the name by reference
    // would not, and would leave the reference dangling.
    const std::string &name;
    std::string value;
};

// The ${...} parts are stored as they stand and expanded by U-Boot at boot: with `bootFrom` "mmc",
// bootcmd runs bootcmd_mmc. The state and the boot source come last, so a script that cannot be
// stored stops the loop before the next boot is redirected to the card.
const Setting BOOT_SETTINGS[] = {
    {"bootargs_mmc", "setenv bootargs ${bootargs} noinitrd root=/dev/mmcblk0p3 rootfstype=ext4 rw rootwait "
                     "${mtdparts} ip=off"},
    {"bootargs_nand", "setenv bootargs ${bootargs} noinitrd ubi.mtd=rootfs root=ubi0:rootfs rootfstype=ubifs rw "
                      "${mtdparts} gpmi_debug_init ip=off"},
    {"bootcmd", "run setup_env; run bootcmd_${bootFrom} bootm_cmd"},
    {"bootcmd_mmc", "run bootargs_mmc; ext2load mmc 0:1 ${loadaddr} uImage; ext2load mmc 0:1 ${fdtaddr} "
                    "devicetree.dtb"},
    {"bootcmd_nand", "run bootargs_nand; setenv fdtaddr 11000000; nboot linux"},
    {"fdtsave", "fdt resize;nand erase.part dtb;nand write ${fdtaddr} dtb ${fdtsize}"},
    {"set_bootargs", "setenv bootargs init=/sbin/init no_console_suspend=1 vt.global_cursor_default=0 consoleblank=0 "
                     "console=ttymxc0,${baudrate} ro debug panic=1 video=${video_mode_kernel}"},
    {"video_mode", "800x600MR-16@60"},
    {UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_STEP_SDCARD},
    {UBOOT_VAR_BOOT_FROM, BOOT_FROM_MMC},
};

// The restore chain's links in chain order.
enum Link { ROOTFS, KERNEL, DTB, ENVIRONMENT };

// One row of the chain. The default reason ends up in the update error variable when the chain is
// entered at this row without a reason.
struct Restore
{
    const char *message;
    const char *defaultReason;
    const std::string &device;
    const std::string &dump;
};

// Indexed by Link, so rows and enumerators must stay in the same order. U-Boot has no row, since
// restoreUboot handles it without entering the chain.
const Restore RESTORES[] = {
    {"deployer: restore rootfs", "rootfs", MTD_ROOTFS, BACKUP_ROOTFS},
    {"deployer: restore kernel", "kernel", MTD_KERNEL, BACKUP_KERNEL},
    {"deployer: restore dtb", "dtb", MTD_DTB, BACKUP_DTB},
    {"deployer: restore uboot environment", "uboot_env", MTD_UBOOT_ENV, BACKUP_UBOOT_ENV},
};

// One link: writes its dump back and goes on down the chain.
void restoreFrom(Link link, std::ostream &progress, std::string reason, bool failedBefore)
{
    const Restore &r = RESTORES[link];
    d_syslog(6, "%s", r.message);
    // An empty reason marks the link where the chain was entered. It fills in its own name, so
    // later links see a filled reason and the restore letter goes out once. If the kernel update
    // fails, the kernel link sets "kernel", and the dtb and environment links pass it on
    // unchanged.
    if (reason.empty()) {
        reason = r.defaultReason;
        letter(progress, PROGRESS_RESTORE, LONG_PAUSE);
    }
    // The environment dump dates from before updateUbootEnv pointed the boot at the card, so
    // writing it back here would undo that switch while NAND is damaged.
    if (link == ENVIRONMENT && failedBefore) {
        // The flash could not be put back: the SD card's system, which ran
        // this stage, must stay the one that boots.
        d_syslog(6, "deployer: error, flash not restored, staying on the sdcard system");
        SU_Install::resetAndReboot(progress, reason + " restore failed", BOOT_FROM_MMC);
        return;
    }
    // Dumps go back with pad 0, here and in restoreUboot, whereas package images are written with
    // pad 1. A failed write does not stop the chain: the remaining partitions are still restored
    // and the failure travels on in `failedBefore`.
    const bool written = flashWithRetries(r.device, devicePath(r.dump), 0);
    if (!written)
        d_syslog(6, "deployer: error, restoring %s failed", r.device.c_str());
    // The dump replaces the whole environment, so the rollback variables can be set only after it
    // has been written. This is why resetAndReboot follows the last link.
    if (link == ENVIRONMENT)
        SU_Install::resetAndReboot(progress, reason);
    else
        restoreFrom(Link(link + 1), progress, reason, failedBefore || !written);
}

} // namespace

int SU_Install::run(int argc, const char **argv)
{
    // The program name alone gives an argc of 1, so one real argument is enough to be refused,
    // before the progress file is touched.
    if (argc != 1) {
        d_syslog(6, "deployer: invalid number of arguments: %d", argc);
        return 19;
    }
    // Truncating drops the letters of an earlier run. A copy started by checkRunEnvironment opens
    // and truncates the file again for itself.
    std::ofstream progress(devicePath(PROGRESS_FILE), std::ios::out | std::ios::trunc);
    const std::string self = argv[0];
    const size_t slash = self.find_last_of("/\\");
    // "/a/installer/Installer" gives "/a/installer". A name without a separator stays whole and is
    // then compared as a path relative to the working directory.
    std::string exeDir = slash == std::string::npos ? self : self.substr(0, slash);
    int code = 0;
    // False does not have to mean failure: it is also the result after a started copy has done the
    // work, and `code` is then that copy's exit code, possibly 0.
    if (!checkRunEnvironment(progress, exeDir, code)) {
        d_syslog(6, "deployer: checkRunEnvironment failed");
        return code;
    }
    d_syslog(6, "deployer: perform update called");
    // Cleared before the state is read, so that a result left by an earlier update cannot be taken
    // for this one's.
    resetUbootEnvironmentVariable(UBOOT_VAR_UPDATE_RESULT);
    std::string state;
    if (!getUpdateState(progress, state, code)) {
        d_syslog(6, "deployer: getUpdateState failed");
        return code;
    }
    d_syslog(6, "deployer: checking update state: %s\n", state.c_str());
    // Two states lead to a stage. Others, including the UPDATE_STATE_STEP_NAND that a finished
    // second stage leaves behind, end in a rollback to NAND with code 18.
    if (state == UPDATE_STATE_ACTIVE) {
        prepareUpdate(progress, code);
    } else if (state == UPDATE_STATE_STEP_SDCARD) {
        performUpdate(progress, code);
    } else {
        d_syslog(6, "deployer: error, invalid update state: %s\n", state.c_str());
        resetAndReboot(progress, "invalid state");
        code = 18;
    }
    progress.close();
    return code;
}

bool SU_Install::checkRunEnvironment(std::ostream &progress, std::string &exeDir, int &code)
{
    // Canonical paths: started by a relative or linked path, this is still
    // the update directory's installer, which the copy would remove.
    if (samePath(exeDir, devicePath(INSTALLER_DIR)))
        return true;
    const std::string updateDir = devicePath(UPDATE_DIR);
    // Emptied first, so that files of an older package cannot mix with the new ones.
    removeDirectory(updateDir);
    d_syslog(6, "deployer: copy update package to data partition");
    createDirectory(updateDir);
    if (copyDirectory(devicePath(MOUNT_SDUPDATE) + "/update", updateDir + "/update")) {
        // The copy goes through run() from the start, finds itself in the installer directory and
        // carries out the stage within this call.
        code = exitCode(executeSystemCommand(devicePath(INSTALLER_PATH)));
    } else {
        resetAndReboot(progress, "Unable to copy to DATA partition");
        code = 1;
    }
    return false;
}

bool SU_Install::getUpdateState(std::ostream &progress, std::string &value, int &code)
{
    if (getUbootEnvironmentVariable(UBOOT_VAR_UPDATE_STATE, value))
        return true;
    // Booted from the SD card, the second stage may have erased a NAND
    // partition already: the SD card's system must stay the one that boots.
    std::string device;
    // The result can be ignored because `device` stays empty on failure, and an empty device
    // selects NAND in the next line.
    checkBootDevice(device);
    // The card has two spellings, one as a detected device and another as a boot source, so it
    // needs translating. NAND uses the same constant for both.
    const std::string bootFrom = device == BOOT_DEVICE_SDCARD ? BOOT_FROM_MMC : BOOT_DEVICE_NAND;
    resetAndReboot(progress, "cannot get updateState", bootFrom);
    code = 1;
    return false;
}

bool SU_Install::checkBootDevice(std::string &device)
{
    std::string cmdline;
    if (!readFile(devicePath("/proc/cmdline"), cmdline)) {
        d_syslog(6, "deployer: unable to read /proc/cmdline");
        return false;
    }
    const std::string found = bootDeviceOf(cmdline);
    if (found.empty()) {
        d_syslog(6, "deployer: device is neither \"nand\" nor \"sdcard\"");
        return false;
    }
    // Assigned only on success. Both stages pass in an empty string and ignore the return value,
    // so an unknown device fails their comparison just as a wrong one does.
    device = found;
    return true;
}

bool SU_Install::mountSDCardPartitions()
{
    const struct
    {
        const std::string &device;
        const std::string &mountPoint;
        const char *noMountPoint;
        const char *notMounted;
    } partitions[] = {
        {SD_PART_LINUX, MOUNT_SDLINUX, "deployer: error creating mountpoint for kernel partition",
         "deployer: error mounting kernel partition"},
        {SD_PART_ROOTFS, MOUNT_SDROOTFS, "deployer: error creating mountpoint for rootfs partition",
         "deployer: error mounting rootfs partition"},
    };
    // Both mount points are made before the first mount, so a failure here leaves nothing newly
    // mounted. If the second mount fails, the first stays until resetAndReboot unmounts it on the
    // caller's error path.
    for (const auto &p : partitions) {
        const std::string dir = devicePath(p.mountPoint);
        if (!fileOrPathExists(dir) && !createDirectory(dir)) {
            d_syslog(6, "%s", p.noMountPoint);
            return false;
        }
    }
    for (const auto &p : partitions) {
        if (!mountPartition(devicePath(p.device), devicePath(p.mountPoint))) {
            d_syslog(6, "%s", p.notMounted);
            return false;
        }
    }
    return true;
}

bool SU_Install::unmountSDCardPartitions()
{
    // Both results are stored before they are combined; joining the calls with && would skip the
    // second unmount whenever the first failed.
    const bool linux = unmountPartition(devicePath(MOUNT_SDLINUX), 0);
    const bool rootfs = unmountPartition(devicePath(MOUNT_SDROOTFS), 0);
    return linux && rootfs;
}

bool SU_Install::copyFilesToPartition()
{
    const std::string sdLinux = devicePath(MOUNT_SDLINUX);
    const struct
    {
        const char *before;
        std::string image;
        std::string target;
        const char *failure;
    } copies[] = {
        {"deployer: copy kernel to sdcard partition", updateFile(PKG_KERNEL), sdLinux + "/uImage",
         "deployer: error copying kernel to sd card partition"},
        {"deployer: copy dtb to sdcard partition", updateFile(PKG_DEVICETREE), sdLinux + "/" + DEVICETREE_FILE,
         "deployer: error copying dtb to sd card partition"},
    };
    for (const auto &c : copies) {
        d_syslog(6, "%s", c.before);
        // The result is not looked at, so a card that does not hold the file yet passes as well.
        removeFile(c.target);
        if (!copyFile(c.image, c.target)) {
            d_syslog(6, "%s", c.failure);
            return false;
        }
    }
    d_syslog(6, "deployer: copy rootfs to sdcard partition");
    // This partition is where checkRunEnvironment took the package from, and clearing it destroys
    // that source. The images therefore have to come from the copy in the update directory.
    // Without the clearing, files of the old root file system that the archive does not contain
    // would remain.
    clearDirectory(devicePath(MOUNT_SDUPDATE));
    if (!extractFile(updateFile(PKG_ROOTFS_ARCHIVE), devicePath(MOUNT_SDUPDATE))) {
        d_syslog(6, "deployer: error copying rootfs to sd card partition");
        return false;
    }
    return true;
}

bool SU_Install::checkUbootNeedsUpdate(bool &needed)
{
    d_syslog(6, "deployer: check whether uboot needs update");
    std::string current;
    if (!getUbootEnvironmentVariableValue(UBOOT_VAR_UBOOT_VERSION, current)) {
        d_syslog(6, "deployer: unable to get current UBOOT version");
        needed = false;
        return false;
    }
    d_syslog(6, "deployer: old u-boot version: %s", current.c_str());
    d_syslog(6, "deployer: new u-boot version: %s", UBOOT_VERSION_TEXT.c_str());
    // A plain inequality, not an ordering: an older U-Boot text in the package triggers a rewrite
    // just as a newer one does.
    needed = current != UBOOT_VERSION_TEXT;
    d_syslog(6, needed ? "deployer: u-boot update necessary" : "deployer: no u-boot update necessary");
    return true;
}

// Has to run after copyFilesToPartition, whose unpacked root file system is the fallback source
// for busybox, and before the first flash write, since the dumps are what a rollback restores.
bool SU_Install::createBackup(const bool &withUboot)
{
    d_syslog(6, "deployer: create backup");
    // Checked before the old backup is removed, so a refusal here leaves that backup in place.
    if (static_cast<unsigned>(getFreeSize(devicePath(MOUNT_SDCARD))) < MIN_BACKUP_SPACE) {
        d_syslog(6, "deployer: error, not enough space for backup");
        return false;
    }
    const std::string backupDir = devicePath(BACKUP_DIR);
    if (fileOrPathExists(backupDir))
        removeDirectory(backupDir);
    if (!createDirectory(backupDir) || !fileOrPathExists(backupDir)) {
        d_syslog(6, "deployer: error, creating backup folder");
        return false;
    }
    const std::string busybox = devicePath(SDROOTFS_BUSYBOX);
    if (fileOrPathExists(busybox)) {
        d_syslog(6, "deployer: using original busybox path");
    } else {
        d_syslog(6, "deployer: did not find original busybox path");
        // The link target is checked first so that the link made below does not dangle. The path
        // through the link is then checked again, because the result of createLink is not used.
        if (!fileOrPathExists(devicePath(MOUNT_SDUPDATE) + BUSYBOX_SUBPATH)) {
            d_syslog(6, "deployer: error, failed to find busybox binary");
            return false;
        }
        createLink(devicePath(MOUNT_SDUPDATE) + "/bin", devicePath(MOUNT_SDROOTFS) + "/bin", 1);
        d_syslog(6, "deployer: created symbolic link to new rootfs bin dir");
        if (!fileOrPathExists(busybox)) {
            d_syslog(6, "deployer: error, failed to symbolic link to busybox binary");
            return false;
        }
        d_syslog(6, "deployer: created link to busybox");
    }
    for (const Dump &dump : DUMPS) {
        if (dump.ubootOnly && !withUboot)
            continue;
        d_syslog(6, "%s", dump.before);
        const std::string file = devicePath(dump.file);
        bool done = false;
        // Tries the dump with padBad 1, then with 0. Once `done` is true the || skips the second
        // attempt, and a dump that reports success but leaves an empty file counts as failed.
        for (int padBad : {1, 0})
            done = done || (nandDump(file, devicePath(dump.device), busybox, padBad) && fileExistsAndNonzero(file));
        // One missing dump ends the backup, and prepareUpdate then stops before updateUboot and
        // updateUbootEnv run.
        if (!done) {
            d_syslog(6, "%s", dump.failure);
            return false;
        }
    }
    return true;
}

// `needed` must be the value that createBackup was given, because the restore paths read the
// U-Boot dump that is made only when it was true.
bool SU_Install::updateUboot(std::ostream &progress, const bool &needed, bool &restored)
{
    // True here means that no broken U-Boot is left behind, which also covers the case where
    // nothing is written.
    restored = true;
    if (!needed)
        return true;
    d_syslog(6, "deployer: update uboot");
    if (!flashWithRetries(MTD_UBOOT, updateFile(PKG_UBOOT), 1)) {
        d_syslog(6, "deployer: error, copying uboot to nand partition");
        restored = restoreUboot(progress);
        return false;
    }
    // Recorded only once the image is in flash; the other way round, a failed write could leave
    // the new version on record and the next update would skip U-Boot. If recording fails, the old
    // image goes back so that flash and `ver` agree again.
    if (!setVariable(UBOOT_VAR_UBOOT_VERSION, UBOOT_VERSION_TEXT)) {
        d_syslog(6, "deployer: error, setting new uboot version environment variable");
        restored = restoreUboot(progress);
        return false;
    }
    return true;
}

bool SU_Install::updateUbootEnv()
{
    d_syslog(6, "deployer: update uboot environment");
    for (const Setting &s : BOOT_SETTINGS) {
        // Stops at the first failure and leaves the earlier settings written. The caller undoes
        // them by writing back the environment dump.
        if (!setVariable(s.name, s.value)) {
            d_syslog(6, "deployer: setenv failed to set '%s'", s.name.c_str());
            return false;
        }
    }
    return true;
}

bool SU_Install::prepareUpdate(std::ostream &progress, int &code)
{
    d_syslog(6, "deployer: prepareUpdate");
    std::string device;
    checkBootDevice(device);
    // Nothing has been changed yet, so there is nothing to roll back. Setting the state to
    // inactive keeps this stage from being entered again after the reboot.
    if (device != BOOT_DEVICE_NAND) {
        d_syslog(6, "deployer: error, wrong boot device for update");
        setVariable(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_INACTIVE);
        letter(progress, PROGRESS_CLOSE, SHORT_PAUSE);
        reboot();
        code = 1;
        return false;
    }
    // Serves the steps before U-Boot is written. No partition needs restoring there, so it goes
    // straight to resetAndReboot with NAND as the boot source.
    auto fail = [&progress, &code](const char *message, const char *reason, int failure) {
        d_syslog(6, "%s", message);
        resetAndReboot(progress, reason);
        code = failure;
        return false;
    };
    letter(progress, PROGRESS_ACTIVE, SHORT_PAUSE);
    if (!remountRoot(1))
        return fail("deployer: error, mounting rootfs rw", "cannot mount rootfs rw", 2);
    // Clears mounts left by an earlier run. The result is ignored because usually there may be
    // nothing to unmount.
    unmountSDCardPartitions();
    if (!mountSDCardPartitions())
        return fail("deployer: mountSDCardPartitions failed", "mount SD card", 3);
    if (!copyFilesToPartition())
        return fail("deployer: copyFilesToPartition failed", "copy files to partition", 4);
    bool needed = false;
    if (!checkUbootNeedsUpdate(needed))
        return fail("deployer: checkUbootNeedsUpdate failed", "check uboot needs update", 5);
    if (!createBackup(needed))
        return fail("deployer: createBackup failed", "create backup", 6);
    // The SD card's new files and the backups must be on the card before
    // the environment sends the next boot there.
    if (executeSystemCommand("sync") != 0)
        d_syslog(6, "deployer: error, sync failed");
    bool restored = true;
    if (!updateUboot(progress, needed, restored)) {
        d_syslog(6, "deployer: updateUboot failed");
        // U-Boot could not be put back either: rebooting would brick the
        // device, so the running system stays up.
        resetAndReboot(progress, restored ? "update uboot" : UPDATE_ERROR_UBOOT_UNRESTORED, BOOT_DEVICE_NAND,
                       restored);
        code = 7;
        return false;
    }
    if (!updateUbootEnv()) {
        d_syslog(6, "deployer: updateUbootEnv failed");
        // Enters the chain at its last link, since kernel, device tree and root file system are
        // still untouched in this stage. The reason is given, so no restore letter is written.
        restoreUbootEnv(progress, "update uboot env");
        code = 8;
        return false;
    }
    letter(progress, PROGRESS_CLOSE, SHORT_PAUSE);
    unmountSDCardPartitions();
    d_syslog(6, "deployer preparation done: restart from sdcard");
    reboot();
    return true;
}

bool SU_Install::additionalUpdateSteps()
{
    return true;
}

bool SU_Install::performUpdate(std::ostream &progress, int &code)
{
    d_syslog(6, "deployer: performUpdate");
    std::string device;
    checkBootDevice(device);
    if (device != BOOT_DEVICE_SDCARD) {
        d_syslog(6, "deployer: error, boot from sdcard has failed");
        setVariable(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_INACTIVE);
        letter(progress, PROGRESS_CLOSE, SHORT_PAUSE);
        reboot();
        code = 9;
        return false;
    }
    // The steps write dtb, kernel, rootfs, and the chain restores in the reverse order. Each
    // failure enters at the partition that failed and runs down through those written before it: a
    // kernel failure restores kernel, dtb and environment but leaves rootfs alone. The empty
    // reason makes the entry link name itself.
    auto fail = [&progress, &code](const char *message, void (*restore)(std::ostream &, std::string, bool),
                                   int failure) {
        d_syslog(6, "%s", message);
        restore(progress, "", false);
        code = failure;
        return false;
    };
    // restoreUbootEnv takes its reason by const reference and so does not fit the function
    // pointer. This lambda captures nothing and therefore converts to it.
    auto restoreEnv = [](std::ostream &p, std::string reason, bool failedBefore) {
        restoreUbootEnv(p, reason, failedBefore);
    };
    letter(progress, PROGRESS_SDCARD, SHORT_PAUSE);
    if (!remountRoot(1))
        return fail("deployer: error, mounting rootfs rw", restoreEnv, 10);
    unmountSDCardPartitions();
    d_syslog(6, "deployer: mounting SD-Card");
    if (!mountSDCardPartitions())
        return fail("deployer: mountSDCardPartitions failed", restoreEnv, 11);
    if (!updateDatabase())
        return fail("deployer: updateDatabase failed", restoreDatabase, 12);
    if (!updateKernel())
        return fail("deployer: updateKernel failed", restoreKernel, 13);
    if (!updateRootfs())
        return fail("deployer: updateRootfs failed", restoreRootfs, 14);
    // Set after all three partitions are written. Until then the boot source is still the card and
    // the state still names this stage, so a reset during flashing leads back to the card with the
    // package and the backups in place.
    if (!setVariable(UBOOT_VAR_BOOT_FROM, BOOT_DEVICE_NAND))
        return fail("deployer: setBootDevice failed", restoreRootfs, 16);
    if (!setVariable(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_STEP_NAND))
        return fail("deployer: setUpdateState failed", restoreRootfs, 17);
    d_syslog(6, "deployer: reboot from nand");
    letter(progress, PROGRESS_CLOSE, SHORT_PAUSE);
    // Removed only now that no later step can fail into a restore or need an image. Linux keeps
    // the running program's file usable until the process ends, even though its directory entry
    // goes here.
    removeDirectory(devicePath(UPDATE_DIR));
    unmountSDCardPartitions();
    setVariable(UBOOT_VAR_UPDATE_RESULT, UPDATE_RESULT_SUCCESS);
    d_syslog(6, "deployer: restart from nand");
    reboot();
    return true;
}

bool SU_Install::updateDatabase()
{
    d_syslog(6, "deployer: copying dtb from sdcard to nand");
    // The flash is erased before it is written, so after false the partition may hold neither the
    // old nor the new device tree and the caller must start the restore chain.
    if (flashWithRetries(MTD_DTB, updateFile(PKG_DEVICETREE), 1))
        return true;
    d_syslog(6, "deployer: error, copying dtb to nand partition");
    return false;
}

bool SU_Install::updateKernel()
{
    d_syslog(6, "deployer: copying kernel from sdcard to nand");
    if (flashWithRetries(MTD_KERNEL, updateFile(PKG_KERNEL), 1))
        return true;
    d_syslog(6, "deployer: error, flashing kernel");
    return false;
}

bool SU_Install::updateRootfs()
{
    d_syslog(6, "deployer: copying rootfs from sdcard to nand");
    // Has its own loop because ubiformat takes partition and image in one call, without the
    // separate erase that flashWithRetries makes.
    for (int i = 0; i < TRIES; ++i)
        if (ubiformat(devicePath(MTD_ROOTFS), updateFile(PKG_ROOTFS_UBI)))
            return true;
    d_syslog(6, "deployer: error, flashing rootfs");
    return false;
}

void SU_Install::restoreRootfs(std::ostream &progress, std::string reason, bool failedBefore)
{
    restoreFrom(ROOTFS, progress, std::move(reason), failedBefore);
}

void SU_Install::restoreKernel(std::ostream &progress, std::string reason, bool failedBefore)
{
    restoreFrom(KERNEL, progress, std::move(reason), failedBefore);
}

void SU_Install::restoreDatabase(std::ostream &progress, std::string reason, bool failedBefore)
{
    restoreFrom(DTB, progress, std::move(reason), failedBefore);
}

void SU_Install::restoreUbootEnv(std::ostream &progress, const std::string &reason, bool failedBefore)
{
    restoreFrom(ENVIRONMENT, progress, reason, failedBefore);
}

// The common end of every rollback. The variable writes are not checked, so one that fails does
// not keep the others or the reboot from happening.
void SU_Install::resetAndReboot(std::ostream &progress, const std::string &reason, const std::string &bootFrom,
                                bool withReboot)
{
    d_syslog(6, "deployer: reset and reboot");
    setVariable(UBOOT_VAR_UPDATE_ERROR, reason.empty() ? "unknown" : reason);
    setVariable(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_INACTIVE);
    setVariable(UBOOT_VAR_BOOT_FROM, bootFrom);
    setVariable(UBOOT_VAR_UPDATE_RESULT, UPDATE_RESULT_ROLLBACK);
    unmountSDCardPartitions();
    // Written after the variables and the unmount, so a reader that sees this letter finds the
    // rollback already recorded.
    letter(progress, PROGRESS_CLOSE, LONG_PAUSE);
    if (withReboot)
        reboot();
}

// Leaves the reboot to the caller, which must not restart the device when this returns false. The
// error set here stands while flashing is under way; prepareUpdate then replaces it through
// resetAndReboot.
bool SU_Install::restoreUboot(std::ostream &progress)
{
    d_syslog(6, "deployer: restore uboot");
    letter(progress, PROGRESS_RESTORE, LONG_PAUSE);
    setVariable(UBOOT_VAR_UPDATE_ERROR, UPDATE_ERROR_UBOOT);
    setVariable(UBOOT_VAR_UPDATE_RESULT, UPDATE_RESULT_ROLLBACK);
    return flashWithRetries(MTD_UBOOT, devicePath(BACKUP_UBOOT), 0);
}
