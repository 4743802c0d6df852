#pragma once
// The package installer's operations. Every update package carries the
// program as "update/installer/Installer"; the update daemon runs it through
// the shell without arguments after setting `updateState` "active", and again
// after the reboot into the SD card. Stage 1 (booted from NAND) prepares the
// SD card, backs up the flash into the data partition, writes U-Boot when its
// version differs and the boot scripts, and reboots into the SD card; stage 2
// (booted from the SD card) writes device tree, kernel and root file system
// into NAND and reboots into NAND. A failure restores what was written and
// reboots into NAND with `updateResult` "rollback".
//
// Progress goes as single letters into the progress stream, flushed at once;
// the stage is handed over reboots in U-Boot variables. One thread; every
// system operation is libHostOps' and every device path goes through
// vyx::devicePath.

#include <ostream>
#include <string>

class SU_Install
{
public:
    SU_Install() = delete;

    // The driver: exit code 0 after a finished stage (or a started copy's
    // 0), 1 to 8 stage 1, 9 to 17 stage 2, 18 no stage for `updateState`,
    // 19 arguments given.
    static int run(int argc, const char **argv);

    // True when `exeDir` is the installer directory of the update directory
    // (compared as canonical paths). Otherwise copies the package from the
    // SD update partition into the update directory, runs the copy's
    // installer, sets `code` to its exit code (1 and a rollback when the copy
    // failed) and returns false.
    static bool checkRunEnvironment(std::ostream &progress, std::string &exeDir, int &code);
    // Reads `updateState`; a failure rolls back with code 1, keeping the SD
    // card as the boot device when booted from it.
    static bool getUpdateState(std::ostream &progress, std::string &value, int &code);
    // "nand" or "sdcard" from the kernel command line; false (device left as
    // it is) when unreadable or neither.
    static bool checkBootDevice(std::string &device);
    // Mounts the SD card's kernel and root partitions, making their mount points.
    static bool mountSDCardPartitions();
    // Unmounts both without clearing; true when both went.
    static bool unmountSDCardPartitions();
    // Kernel and device tree onto the SD kernel partition, the root file
    // system archive unpacked onto the SD update partition.
    static bool copyFilesToPartition();
    // `needed` when `ver` (its whole value) differs from the built-in U-Boot
    // version text; false when `ver` cannot be read.
    static bool checkUbootNeedsUpdate(bool &needed);
    // Dumps the flash partitions (mtd0 only `withUboot`) into the backup
    // directory, after checking free space and finding busybox.
    static bool createBackup(const bool &withUboot);
    // Writes U-Boot when `needed`, then `ver`. On failure U-Boot's dump is
    // written back; `restored` tells whether that worked.
    static bool updateUboot(std::ostream &progress, const bool &needed, bool &restored);
    // The boot scripts, then `updateState` "updStepSdcard" and `bootFrom` "mmc".
    static bool updateUbootEnv();
    // Stage 1; `code` as run() returns it.
    static bool prepareUpdate(std::ostream &progress, int &code);
    // Does nothing and returns true; nothing calls it.
    static bool additionalUpdateSteps();

    // Stage 2; `code` as run() returns it.
    static bool performUpdate(std::ostream &progress, int &code);
    // The package's device tree, kernel and UBI image into their partitions
    // (up to three tries each).
    static bool updateDatabase();
    static bool updateKernel();
    static bool updateRootfs();

    // The restore chain: each link writes its dump back (up to three tries)
    // and calls the next; the last one ends in resetAndReboot. A link entered
    // with an empty reason takes its own and writes "r". When a link's writes
    // all failed, the environment is not written back and the device stays
    // on the SD card's system (`updateError` reason + " restore failed").
    static void restoreRootfs(std::ostream &progress, std::string reason, bool failedBefore = false);
    static void restoreKernel(std::ostream &progress, std::string reason, bool failedBefore = false);
    static void restoreDatabase(std::ostream &progress, std::string reason, bool failedBefore = false);
    static void restoreUbootEnv(std::ostream &progress, const std::string &reason, bool failedBefore = false);

    // The rollback variables (`updateError` reason or "unknown", `updateState`
    // "inactive", `bootFrom`, `updateResult` "rollback"), unmount, "c", and
    // unless `withReboot` is false the reboot.
    static void resetAndReboot(std::ostream &progress, const std::string &reason,
                               const std::string &bootFrom = "nand", bool withReboot = true);
    // U-Boot's dump back into mtd0 (up to three tries), marked as a rollback
    // of "uboot"; false when every write failed.
    static bool restoreUboot(std::ostream &progress);
};
