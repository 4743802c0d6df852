// The installer's driver and first stage on a simulated board.
#include "deployerboard.h"

using namespace deployertest;

namespace {

// The exact order of tool calls in a first stage that also replaces U-Boot. The five dumps and the
// sync come before flash_eraseall, so a copy of the flash is on the SD card before anything is
// erased. updateState is written before bootFrom, which makes the switch to the SD card the last
// change to the environment. The lone "fw_setenv updateResult" that precedes these calls is added
// by the test using the list.
const Calls STAGE1_WITH_UBOOT = {
    "mount -o remount,rw /",
    "mount ROOT/dev/mmcblk0p1 ROOT/mnt/sdlinux",
    "mount ROOT/dev/mmcblk0p2 ROOT/mnt/sdrootfs",
    "df ROOT/mnt/sdcard",
    "busybox nanddump --bb=padbad -f ROOT/mnt/sdcard/.backup/uboot_dump.bin ROOT/dev/mtd0",
    "busybox nanddump --bb=padbad -f ROOT/mnt/sdcard/.backup/uboot_env.bin ROOT/dev/mtd1",
    "busybox nanddump --bb=padbad -f ROOT/mnt/sdcard/.backup/kernel_dump.bin ROOT/dev/mtd2",
    "busybox nanddump --bb=padbad -f ROOT/mnt/sdcard/.backup/rootfs_dump.bin ROOT/dev/mtd3",
    "busybox nanddump --bb=padbad -f ROOT/mnt/sdcard/.backup/dtb_dump.bin ROOT/dev/mtd5",
    "sync",
    "flash_eraseall ROOT/dev/mtd0",
    "nandwrite -p ROOT/dev/mtd0 ROOT/mnt/sdcard/.update/update/firmware/u-boot-tx6q-11x0.bin",
    "fw_setenv ver " + UBOOT_VERSION_TEXT,
    "fw_setenv bootargs_mmc setenv bootargs ${bootargs} noinitrd root=/dev/mmcblk0p3 rootfstype=ext4 rw rootwait "
    "${mtdparts} ip=off",
    "fw_setenv bootargs_nand setenv bootargs ${bootargs} noinitrd ubi.mtd=rootfs root=ubi0:rootfs rootfstype=ubifs rw "
    "${mtdparts} gpmi_debug_init ip=off",
    "fw_setenv bootcmd run setup_env; run bootcmd_${bootFrom} bootm_cmd",
    "fw_setenv bootcmd_mmc run bootargs_mmc; ext2load mmc 0:1 ${loadaddr} uImage; ext2load mmc 0:1 ${fdtaddr} "
    "devicetree.dtb",
    "fw_setenv bootcmd_nand run bootargs_nand; setenv fdtaddr 11000000; nboot linux",
    "fw_setenv fdtsave fdt resize;nand erase.part dtb;nand write ${fdtaddr} dtb ${fdtsize}",
    "fw_setenv set_bootargs setenv bootargs init=/sbin/init no_console_suspend=1 vt.global_cursor_default=0 "
    "consoleblank=0 console=ttymxc0,${baudrate} ro debug panic=1 video=${video_mode_kernel}",
    "fw_setenv video_mode 800x600MR-16@60",
    "fw_setenv updateState updStepSdcard",
    "fw_setenv bootFrom mmc",
    "mount -o remount,rw /",
    "umount ROOT/mnt/sdlinux",
    "mount -o remount,ro /",
    "mount -o remount,rw /",
    "umount ROOT/mnt/sdrootfs",
    "mount -o remount,ro /",
    "reboot -f",
};

} // namespace

TEST_F(Deployer, ArgumentsTouchNothing)
{
    // The count in the message includes the program itself, so the one extra word "now" gives 2.
    EXPECT_EQ(run(r + INSTALLER_PATH + " now"), 19);
    // An empty call list shows that the argument check ends the run before a mount or an
    // environment write.
    EXPECT_EQ(calls(), Calls{});
    EXPECT_FALSE(fs::exists(r + PROGRESS_FILE));
    EXPECT_NE(log().find("deployer: invalid number of arguments: 2"), std::string::npos);
}

TEST_F(Deployer, FirstStagePreparesTheSdCardAndHandsOver)
{
    EXPECT_EQ(run(), 0);
    // fw_setenv with a name and no value deletes the variable, so the result of an earlier update
    // is gone before this one starts.
    Calls expected = {"fw_setenv updateResult"};
    expected.insert(expected.end(), STAGE1_WITH_UBOOT.begin(), STAGE1_WITH_UBOOT.end());
    EXPECT_EQ(calls(), expected);
    // The progress letters of a run: "a" shows up in runs of the first stage, "s" in those of the
    // second, "r" when a restore is reported, and "c" at the end, whether the run succeeded or
    // rolled back.
    EXPECT_EQ(letters(), "ac");
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_STEP_SDCARD);
    EXPECT_EQ(env(UBOOT_VAR_BOOT_FROM), "mmc");
    EXPECT_EQ(env(UBOOT_VAR_UBOOT_VERSION), UBOOT_VERSION_TEXT);
    // Reads the simulated flash itself, because the version variable checked above is just a text
    // that fw_setenv stored.
    EXPECT_EQ(board::readImage(r + MTD_UBOOT)->label, UBOOT_VERSION_TEXT);
    // The first stage leaves the kernel partition alone, so its dump must still equal the
    // partition after the run.
    EXPECT_EQ(readFile(r + BACKUP_KERNEL), readFile(r + MTD_KERNEL));
    // What the SD boot needs is in place.
    const board::Verdict verdict = board::boot(r);
    EXPECT_EQ(verdict.device + " " + verdict.version, "sdcard 2.0.0.0");
}

TEST_F(Deployer, SameUbootVersionIsNeitherDumpedNorWritten)
{
    // Only the variable changes here, not the flash, so the decision to skip U-Boot rests on the
    // variable alone.
    setEnv(UBOOT_VAR_UBOOT_VERSION, UBOOT_VERSION_TEXT);
    const std::string uboot = readFile(r + MTD_UBOOT);
    EXPECT_EQ(run(), 0);
    // A dump, an erase and a write of U-Boot would each name mtd0, so one search covers the three.
    for (const std::string &call : calls())
        EXPECT_EQ(call.find("mtd0"), std::string::npos) << call;
    // Environment, kernel, root file system and device tree are still dumped: the five of a full
    // run less U-Boot's.
    EXPECT_EQ(callsStartingWith("busybox").size(), 4u);
    EXPECT_EQ(readFile(r + MTD_UBOOT), uboot);
    EXPECT_FALSE(fs::exists(r + BACKUP_UBOOT));
}

// The backup's checks in process: free space, padding, where busybox is.
TEST_F(Deployer, BackupChecks)
{
    // Calls createBackup() directly, one changed condition per case. The space limit is 153600
    // KiB, which is 150 MiB: exactly that much passes and 153599 does not.
    const struct
    {
        const char *name;
        // Runs after the loop has set its defaults, so what it sets wins over them.
        std::function<void(Deployer &)> prepare;
        // Expected both as the return value and as the presence of the last dump.
        bool done;
    } cases[] = {
        {"free space just enough", [](Deployer &) { setenv("VYX_DF_AVAIL", "153600", 1); }, true},
        {"free space one KiB short", [](Deployer &) { setenv("VYX_DF_AVAIL", "153599", 1); }, false},
        {"padded dump fails, plain one works", [](Deployer &d) { d.tools.failCall("busybox", 1, 1); }, true},
        {"both dumps fail",
         [](Deployer &d) {
             // The first two partitions take one call apiece, so call 3 is the padded dump of the
             // third partition and call 4 its plain repeat. With both failing there is no further
             // way to dump it, and the backup as a whole fails.
             d.tools.failCall("busybox", 3, 1);
             d.tools.failCall("busybox", 4, 1);
         },
         false},
        {"busybox only on the new root",
         [](Deployer &d) {
             // Takes the programs off the mounted SD root file system; the archive unpacked next
             // supplies a busybox below MOUNT_SDUPDATE instead. The loop does not put the folder
             // back, so a case added after this one would start from the changed card.
             fs::remove_all(d.r + SD_PART_ROOTFS + "/bin");
             sh("tar -xjf " + d.r + UPDATE_DIR + "/" + PKG_ROOTFS_ARCHIVE + " -C " + d.r + MOUNT_SDUPDATE);
         },
         true},
    };
    // In a full run the first stage mounts this partition. Here createBackup() is called without
    // the stage, so the test has to do it.
    fs::create_directories(r + MOUNT_SDROOTFS);
    sh("mount " + r + SD_PART_ROOTFS + " " + r + MOUNT_SDROOTFS);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Dumps left by a case that passed would make the check for BACKUP_DTB below succeed in a
        // case that should fail.
        fs::remove_all(r + BACKUP_DIR);
        tools.clearCalls();
        clearFaults();
        // Well above the limit of 153600, so that space matters just in the cases that lower it.
        setenv("VYX_DF_AVAIL", "200000", 1);
        c.prepare(*this);
        EXPECT_EQ(SU_Install::createBackup(false), c.done);
        // The device tree is dumped last, so its file stands for a backup that ran to the end.
        EXPECT_EQ(fs::exists(r + BACKUP_DTB), c.done);
    }
}

// Lets one step of the first stage fail per case. Whatever the step, the board must end with an
// inactive update, NAND as boot device, a rollback result and a single reboot; exit code and error
// text tell which step it was.
TEST_F(Deployer, FirstStageFailuresRollBack)
{
    const struct
    {
        const char *name;
        std::function<void(Deployer &)> prepare;
        int code;
        // "r" is expected just where U-Boot had been erased and is written back from its dump.
        std::string letters;
        std::string updateError;
    } cases[] = {
        {"SD partitions cannot be mounted", [](Deployer &d) { d.failAlways("mount", "mmcblk0p1"); }, 3, "ac",
         "mount SD card"},
        {"no space for the backup", [](Deployer &) { setenv("VYX_DF_AVAIL", "153599", 1); }, 6, "ac",
         "create backup"},
        {"U-Boot write fails", [](Deployer &d) { d.failAlways("nandwrite", "u-boot"); }, 7, "arc", "update uboot"},
        // The environment's dump goes back without a restore letter.
        {"bootFrom write fails", [](Deployer &d) { d.failAlways("fw_setenv", "bootFrom mmc"); }, 8, "ac",
         "update uboot env"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(r + BACKUP_DIR);
        tools.clearCalls();
        clearFaults();
        // The case before left the state inactive, which starts no stage, so the three variables
        // are set anew for each run.
        setEnv(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_ACTIVE);
        setEnv(UBOOT_VAR_BOOT_FROM, BOOT_DEVICE_NAND);
        // An old version makes the installer write U-Boot. With the package's own version it would
        // skip that step and the nandwrite fault would not be met.
        setEnv(UBOOT_VAR_UBOOT_VERSION, board::OLD_UBOOT);
        setenv("VYX_DF_AVAIL", "200000", 1);
        c.prepare(*this);
        EXPECT_EQ(run(), c.code);
        EXPECT_EQ(letters(), c.letters);
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_ERROR), c.updateError);
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_INACTIVE);
        EXPECT_EQ(env(UBOOT_VAR_BOOT_FROM), BOOT_DEVICE_NAND);
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_RESULT), UPDATE_RESULT_ROLLBACK);
        EXPECT_EQ(callsStartingWith("reboot"), Calls{"reboot -f"});
    }
}

TEST_F(Deployer, StateThatStartsNoStageRollsBack)
{
    // A value that selects no stage is handled like a failed one: no stage letter appears, but the
    // rollback still records its reason and result.
    for (const std::string state : {"inactive", "updStepNand", "x"}) {
        SCOPED_TRACE(state);
        setEnv(UBOOT_VAR_UPDATE_STATE, state);
        EXPECT_EQ(run(), 18);
        EXPECT_EQ(letters(), "c");
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_ERROR), "invalid state");
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_RESULT), UPDATE_RESULT_ROLLBACK);
    }
}

// Started by a relative path from its own folder it is still the update
// directory's installer; started from elsewhere it runs a copy there and
// ends with the copy's exit code.
TEST_F(Deployer, RelaunchComparesCanonicalPathsAndReturnsTheCopysCode)
{
    // The relative path differs as text from INSTALLER_PATH but names the same file, so no copy
    // may be made; the missing log line proves it.
    EXPECT_EQ(run("cd " + r + INSTALLER_DIR + " && ./Installer"), 0);
    EXPECT_EQ(letters(), "ac");
    EXPECT_TRUE(fs::exists(r + INSTALLER_PATH));
    EXPECT_EQ(log().find("deployer: copy update package to data partition"), std::string::npos);

    // Leaves the package in a second place alone, so the installer has to recreate the update
    // directory before it can run from there.
    fs::copy(r + UPDATE_DIR + "/update", r + MOUNT_SDUPDATE + "/update", fs::copy_options::recursive);
    fs::remove_all(r + UPDATE_DIR);
    // With this state the relaunched copy ends with 18, a code that a launcher returning its own
    // success would not give.
    setEnv(UBOOT_VAR_UPDATE_STATE, "x");
    EXPECT_EQ(run(r + MOUNT_SDUPDATE + "/update/installer/Installer"), 18);
    EXPECT_TRUE(fs::exists(r + INSTALLER_PATH));
    EXPECT_NE(log().find("deployer: copy update package to data partition"), std::string::npos);
}

// U-Boot could be neither written nor put back: the running system stays up.
TEST_F(Deployer, UbootThatCannotBeRestoredKeepsTheSystemRunning)
{
    // Two faults are needed because the texts differ: "u-boot" is in the name of the new image but
    // not in uboot_dump.bin, so the first one alone would let the restore work.
    failAlways("nandwrite", "u-boot");
    failAlways("nandwrite", "uboot_dump.bin");
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(letters(), "arc");
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_ERROR), "update uboot restore failed");
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_INACTIVE);
    EXPECT_EQ(env(UBOOT_VAR_BOOT_FROM), BOOT_DEVICE_NAND);
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_RESULT), UPDATE_RESULT_ROLLBACK);
    // mtd0 was erased before the failed write, so a reboot would find no boot loader. The
    // environment is still reset, as the checks above show.
    EXPECT_EQ(callsStartingWith("reboot"), Calls{});
}
