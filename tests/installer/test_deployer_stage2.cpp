// The installer's second stage and restore chain on a simulated board.
#include "deployerboard.h"

using namespace deployertest;

// A good second stage writes device tree, kernel and root file system in that order, and turns
// bootFrom back to NAND.
TEST_F(Deployer, SecondStageWritesNandAndHandsBack)
{
    afterFirstStage();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(letters(), "sc");
    // The new images are written with -p, which pads the last page; the restores from raw dumps in
    // the next test go without it.
    EXPECT_EQ(callsStartingWith("nandwrite"),
              (Calls{"nandwrite -p ROOT/dev/mtd5 ROOT/mnt/sdcard/.update/update/firmware/devicetree.dtb",
                     "nandwrite -p ROOT/dev/mtd2 ROOT/mnt/sdcard/.update/update/firmware/uImage"}));
    EXPECT_EQ(callsStartingWith("ubiformat"),
              Calls{"ubiformat ROOT/dev/mtd3 -f ROOT/mnt/sdcard/.update/update/firmware/rootfs.ubi"});
    EXPECT_EQ(env(UBOOT_VAR_BOOT_FROM), BOOT_DEVICE_NAND);
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_STEP_NAND);
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_RESULT), UPDATE_RESULT_SUCCESS);
    // The package is deleted after success, so a second run on the same board would need it copied
    // back.
    EXPECT_FALSE(fs::exists(r + UPDATE_DIR));
    // Boots the simulated board from what the flash and the environment now hold, which ties the
    // single checks above together.
    const board::Verdict verdict = board::boot(r);
    EXPECT_EQ(verdict.device + " " + verdict.version, "nand 2.0.0.0");
}

// Fails one write per case and compares the restores. They run backwards from the failed part: a
// kernel failure restores kernel, device tree, then environment, but not the root file system,
// which was not yet written.
TEST_F(Deployer, SecondStageFailuresRestoreWhatWasWritten)
{
    const std::string restoreRootfs = "nandwrite ROOT/dev/mtd3 ROOT/mnt/sdcard/.backup/rootfs_dump.bin";
    const std::string restoreKernel = "nandwrite ROOT/dev/mtd2 ROOT/mnt/sdcard/.backup/kernel_dump.bin";
    const std::string restoreDtb = "nandwrite ROOT/dev/mtd5 ROOT/mnt/sdcard/.backup/dtb_dump.bin";
    const std::string restoreEnv = "nandwrite ROOT/dev/mtd1 ROOT/mnt/sdcard/.backup/uboot_env.bin";
    const struct
    {
        const char *name;
        // Each pair goes to failAlways(). The last case needs two, one for the new image and one
        // for its backup.
        std::vector<std::pair<std::string, std::string>> faults; // tool, text
        int code;
        std::string updateError;
        // "nand" comes from the restored environment. Where that restore is left out, the "mmc"
        // set by the first stage stays.
        std::string bootFrom;
        // In the last case restoreKernel stands three times: a failing restore is tried three
        // times before the chain goes on to the device tree.
        Calls restores; // the writes from the backups, in order
    } cases[] = {
        {"device tree", {{"nandwrite", "firmware/devicetree.dtb"}}, 12, "dtb", "nand", {restoreDtb, restoreEnv}},
        {"kernel", {{"nandwrite", "firmware/uImage"}}, 13, "kernel", "nand", {restoreKernel, restoreDtb, restoreEnv}},
        // The environment written back is the one from before the update.
        {"bootFrom", {{"fw_setenv", "bootFrom nand"}}, 16, "rootfs", "nand",
         {restoreRootfs, restoreKernel, restoreDtb, restoreEnv}},
        // The kernel cannot be put back: the rest is, the environment is
        // not, and the SD card's system stays the one that boots.
        {"kernel and its restore", {{"nandwrite", "firmware/uImage"}, {"nandwrite", "kernel_dump.bin"}}, 13,
         "kernel restore failed", "mmc", {restoreKernel, restoreKernel, restoreKernel, restoreDtb}},
    };
    // The first stage is set up once. The partitions the second stage writes, and the package, are
    // then saved so that the cases can start from the same point.
    afterFirstStage();
    const std::string saved = root.file("/.saved");
    fs::create_directories(saved + "/dev");
    for (const char *mtd : {"/dev/mtd1", "/dev/mtd2", "/dev/mtd3", "/dev/mtd5"})
        fs::copy_file(r + mtd, saved + mtd);
    fs::create_directories(saved + UPDATE_DIR);
    fs::copy(r + UPDATE_DIR, saved + UPDATE_DIR, fs::copy_options::recursive);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // mtd1 holds the environment, so this also brings back the updateState that selects the
        // second stage.
        for (const char *mtd : {"/dev/mtd1", "/dev/mtd2", "/dev/mtd3", "/dev/mtd5"})
            fs::copy_file(saved + mtd, r + mtd, fs::copy_options::overwrite_existing);
        // Creates the folder again in case the run before has removed it.
        fs::create_directories(r + UPDATE_DIR);
        fs::copy(saved + UPDATE_DIR, r + UPDATE_DIR,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        clearFaults();
        for (const auto &[tool, text] : c.faults)
            failAlways(tool, text);
        tools.clearCalls();
        EXPECT_EQ(run(), c.code);
        EXPECT_EQ(letters(), "src");
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_ERROR), c.updateError);
        EXPECT_EQ(env(UBOOT_VAR_BOOT_FROM), c.bootFrom);
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_INACTIVE);
        EXPECT_EQ(env(UBOOT_VAR_UPDATE_RESULT), UPDATE_RESULT_ROLLBACK);
        // The prefix picks out the restores, since a write of a new image has "-p" between the
        // tool and the device.
        EXPECT_EQ(callsStartingWith("nandwrite ROOT"), c.restores);
        EXPECT_EQ(callsStartingWith("reboot").size(), 1u);
    }
}

namespace {

// An unreadable updateState rolls back without touching the flash; the boot
// device left is `bootFrom`.
void checkUnreadableUpdateState(Deployer &d, const std::string &bootFrom)
{
    // Without the state the installer cannot tell which stage was due, so it may neither write an
    // image nor restore one.
    d.failAlways("fw_printenv", UBOOT_VAR_UPDATE_STATE);
    EXPECT_EQ(d.run(), 1);
    EXPECT_EQ(d.letters(), "c");
    EXPECT_EQ(d.env(UBOOT_VAR_UPDATE_ERROR), "cannot get updateState");
    EXPECT_EQ(d.env(UBOOT_VAR_BOOT_FROM), bootFrom);
    EXPECT_EQ(d.env(UBOOT_VAR_UPDATE_RESULT), UPDATE_RESULT_ROLLBACK);
    // This shorter prefix matches writes with -p as well as restores.
    EXPECT_EQ(d.callsStartingWith("nandwrite"), Calls{});
    EXPECT_EQ(d.callsStartingWith("reboot"), Calls{"reboot -f"});
}

} // namespace

TEST_F(Deployer, UnreadableUpdateStateFromNandRollsBack)
{
    checkUnreadableUpdateState(*this, BOOT_DEVICE_NAND);
}

// The second stage may have erased NAND already: the SD card stays the boot device.
TEST_F(Deployer, UnreadableUpdateStateFromTheSdCardKeepsBootingIt)
{
    afterFirstStage();
    checkUnreadableUpdateState(*this, BOOT_FROM_MMC);
}

TEST_F(Deployer, SecondStageBootedFromNandOnlyEndsTheUpdate)
{
    afterFirstStage();
    // A command line whose root lies on UBI means the system runs from NAND, the very flash the
    // second stage would overwrite. The run ends with 9 before any nandwrite.
    root.write("/proc/cmdline", "noinitrd ubi.mtd=rootfs root=ubi0:rootfs rootfstype=ubifs rw\n");
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(letters(), "c");
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_INACTIVE);
    // The boot device is left as the first stage set it.
    EXPECT_EQ(env(UBOOT_VAR_BOOT_FROM), "mmc");
    EXPECT_EQ(callsStartingWith("nandwrite"), Calls{});
}

TEST_F(Deployer, RollbackWithoutReasonNamesItUnknown)
{
    std::ostringstream progress;
    // Called in process with an empty reason; the progress letter goes to the given stream.
    SU_Install::resetAndReboot(progress, "");
    EXPECT_EQ(progress.str(), "c");
    EXPECT_EQ(env(UBOOT_VAR_UPDATE_ERROR), "unknown");
    EXPECT_EQ(callsStartingWith("reboot"), Calls{"reboot -f"});
}
