// The checks before an update, the fetch of a USB package into the update
// directory and the rollback, in process on a board in a private root with
// the stand-in tools and packages built like the maker's.
#include "bootdevice.h"
#include "check.h"
#include "decoders.h"
#include "devicepath.h"
#include "fetch.h"
#include "helper.h"
#include "logcapture.h"
#include "updateboard.h"
#include "updateconstants.h"
#include "updater.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace UpdateConstants;
using board::PackageRecipe;
using refreshd::test::UpdateBoard;
using vyx::test::LogCapture;
using Calls = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const unsigned INSTALLED[4] = {1, 0, 0, 0};
const tag_SC_SwVersion_t INSTALLED_VERSION{1, 0, 0, {}, 0};
// Ends with success without writing to the progress file or the U-Boot environment, so whatever a
// test finds there comes from the code that ran it.
const std::string NOOP_INSTALLER = "#!/bin/sh\nexit 0\n";

// A package with a no-op installer.
PackageRecipe package(const std::string &version, const std::string &corrupt = "",
                      PackageRecipe::List list = PackageRecipe::List::Full)
{
    PackageRecipe recipe;
    recipe.version = version;
    recipe.installer = NOOP_INSTALLER;
    // Names the file inside the package that gets damaged, for instance firmware/uImage; callers
    // that leave it at its default get an intact package.
    recipe.corrupt = corrupt;
    recipe.list = list;
    return recipe;
}

// Gives each test a board of its own. Tests that loop over a table share one board between the
// rows, so each row has to put back the state that the row before it may have changed.
class UpdateFetch : public ::testing::Test
{
protected:
    // The captured log is shared by the whole process, so lines of an earlier test would otherwise
    // satisfy or spoil the checks here.
    UpdateFetch() { LogCapture::clear(); }

    std::string file(const std::string &devicePath) const { return board.root.file(devicePath); }

    UpdateBoard board;
};

} // namespace

TEST(UpdateVersions, ComparesAsTheCompatibleLineAllows)
{
    const struct
    {
        unsigned installed[4];
        const char *package;
        int expected;
    } cases[] = {
        {{2, 1, 0, 0}, "2.1.0.1", 1},
        {{2, 1, 0, 0}, "2.2.0.0", 2},
        {{2, 1, 0, 0}, "3.2.0.0", 2},
        {{2, 1, 0, 0}, "3.1.0.0", 1},
        {{2, 1, 0, 0}, "1.1.9.9", 0},
        {{2, 1, 3, 0}, "2.1.2.9", 0},
        {{0, 4, 1, 1}, "0.5.9.9", 1},
        {{0, 4, 1, 1}, "0.5.1.1", 0},
        {{2, 1, 0, 0}, "0.1.1.1", 0},
        {{2, 1, 0, 0}, "0.3.9.9", 0},
        {{2, 1, 0, 0}, "2.1.0.0", 0},
        {{2, 1, 0, 0}, "2.1", 4},
        {{2, 1, 0, 0}, "", 4},
        {{2, 1, 0, 0}, "v2.1.0.1", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.package);
        EXPECT_EQ(refreshd::compareVersions(c.installed, c.package), c.expected);
    }
    // The next check compares the whole captured log with a single line, so anything logged before
    // this point would make it fail.
    LogCapture::clear();
    EXPECT_EQ(SU_Helper::checkVersions(INSTALLED, "2.1"), 4);
    EXPECT_EQ(LogCapture::lines(),
              Calls{"update: checkVersions(): software version number on server \"2.1\" does not match expected format.\n"});
}

// The root device decides: with root=/dev/mmcblk0p3 the result is sdcard even though
// ubi.mtd=rootfs is present, and with root=/dev/nfs no device is recognised. In the other
// direction, root=ubi0:rootfs without the ubi.mtd entry is not enough for nand.
TEST(UpdateBootDevice, ToldFromTheKernelCommandLine)
{
    const struct
    {
        std::string cmdline;
        std::string device;
    } cases[] = {
        {refreshd::test::NAND_CMDLINE, "nand"},
        {refreshd::test::SDCARD_CMDLINE, "sdcard"},
        {"ubi.mtd=rootfs root=/dev/mmcblk0p3", "sdcard"},
        {"ubi.mtd=rootfs root=/dev/nfs", ""},
        {"root=ubi0:rootfs", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cmdline);
        EXPECT_EQ(bootDeviceOf(c.cmdline), c.device);
    }
}

// Result 0 means ready, 1 not booted from NAND, 3 no package on the stick and 6 an update state
// other than the expected one. The rows for state and boot device keep the package on the stick,
// so their refusal cannot come from a missing file.
TEST_F(UpdateFetch, ChecksBootDeviceUpdateStateAndStick)
{
    const struct
    {
        const char *name;
        std::string cmdline;
        std::string updateState;
        bool package;
        int expected;
        std::string line;
    } cases[] = {
        {"ready", refreshd::test::NAND_CMDLINE, "inactive", true, 0,
         "checkUpdateUSB: file found on usb stick, ready for update over usb stick\n"},
        {"no package", refreshd::test::NAND_CMDLINE, "inactive", false, 3,
         "checkUpdateUSB: error, update file not found on usb stick\n"},
        {"update active", refreshd::test::NAND_CMDLINE, "active", true, 6,
         "checkForUpdate: error, unexpected state of uboot environment variable updateState: active\n"},
        {"SD card boot", refreshd::test::SDCARD_CMDLINE, "inactive", true, 1,
         "checkForUpdate: error, not booted from nand\n"},
        {"no command line", "", "inactive", true, 1, "checkForUpdate: error, not booted from nand\n"},
    };
    // Built once for all rows; the row without a package moves it aside and back again instead of
    // building a new one.
    board.usbPackage({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        board.setCmdline(c.cmdline);
        board.tools.makeEnvironment({"updateState=" + c.updateState});
        if (!c.package)
            fs::rename(file("/mnt/usb/" + PACKAGE_FILE), file("/mnt/usb/other"));
        LogCapture::clear();
        std::string directory = "x";
        EXPECT_EQ(SU_Check::checkForUpdate(SC_UPDATE_SOURCE_USB, INSTALLED, false, "", directory), c.expected);
        // The checks in this loop are EXPECTs, which do not leave it on failure, so the package is
        // put back for the next row in any case.
        EXPECT_TRUE(LogCapture::contains(c.line));
        if (!c.package)
            fs::rename(file("/mnt/usb/other"), file("/mnt/usb/" + PACKAGE_FILE));
    }
}

TEST_F(UpdateFetch, GoodUsbPackageEmptiesTheSdUpdatePartitionAndUnpacks)
{
    board.usbPackage({});
    // The list of calls is compared as a whole below, so it must start empty right before the
    // fetch.
    board.tools.clearCalls();
    EXPECT_EQ(SU_Fetch::transferUpdatePackageToLocalPartition(SC_UPDATE_SOURCE_USB, INSTALLED, "", "", false), 0);
    const std::string root = board.root.path();
    // An exact comparison, so order matters and an extra call fails too: the root is made writable
    // and read-only again before the partition is mounted, and the partition is still mounted when
    // the fetch returns.
    EXPECT_EQ(board.tools.calls(), (Calls{"mount -o remount,rw /", "mount -o remount,ro /",
                                          "mount " + root + SD_PART_UPDATE + " " + root + MOUNT_SDUPDATE}));
    EXPECT_EQ(board.sdUpdateEntries(), "");
    EXPECT_EQ(vyx::test::readFile(file(UPDATE_DIR + "/update/versions/updateSwVersion.txt")), "2.0.0.0\n");
    EXPECT_TRUE(fs::exists(file(UPDATE_DIR + "/" + PKG_ROOTFS_ARCHIVE)));
    EXPECT_TRUE(LogCapture::contains("checkVersions(): update software version is newer than version on device\n"));
}

// Through the whole first step of an update request up to a no-op installer:
// every refused package ends with the SD update partition emptied and
// unmounted and "c" in the progress file.
TEST_F(UpdateFetch, UsbPackagesAreVerifiedThenJudgedByVersion)
{
    const struct
    {
        const char *name;
        PackageRecipe recipe;
        bool onStick;
        bool debug;
        int expected;
        const char *line;
    } cases[] = {
        {"good", package("2.0.0.0"), true, false, 0, "triggerUpdateMechanism(): running installer\n"},
        {"one corrupted byte", package("2.0.0.0", "firmware/uImage"), true, false, 9,
         "transferUpdatePackageToLocalPartition(): error, update file verification failed, Update file either "
         "invalid or damaged.\n"},
        {"no list", package("2.0.0.0", "", PackageRecipe::List::Missing), true, false, 9,
         "verifyUpdateFile(): verify update partition\n"},
        {"empty list", package("2.0.0.0", "", PackageRecipe::List::Empty), true, false, 9,
         "update: trigger update: error, failed fetching update package to local sdcard partition\n"},
        {"missing on the stick", package("2.0.0.0"), false, false, 3,
         "checkUpdateUSB: error, update file not found on usb stick\n"},
        {"older", package("0.9.0.0"), true, false, 2, "update: trigger update: error, update not needed\n"},
        {"same", package("1.0.0.0"), true, false, 2, "update: trigger update: error, update not needed\n"},
        {"older with debug", package("0.9.0.0"), true, true, 0,
         "triggerUpdateMechanism(): running installer\n"},
        {"older with debug, corrupted", package("0.9.0.0", "firmware/uImage"), true, true, 9,
         "update file verification failed"},
        {"incompatible", package("2.1.0.0"), true, true, 9,
         "checkVersions(): update software versions are incompatible\n"},
        {"unreadable", package("2.0"), true, true, 9, "does not match expected format"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A state left behind by the row before would make the check refuse the update with 6,
        // whatever the package.
        board.tools.makeEnvironment({"updateState=inactive"});
        // Something to delete, so that the later check for an empty partition proves that the
        // emptying took place.
        board.root.write(SD_PART_UPDATE + "/etc/old-root.txt", "old\n");
        // Removing a file that does not exist is no error for fs::remove, so the first row and the
        // one after "missing on the stick" need no special case.
        fs::remove(file("/mnt/usb/" + PACKAGE_FILE));
        fs::remove(file(PROGRESS_FILE)); // each update starts with a new one
        if (c.onStick)
            board.usbPackage(c.recipe);
        LogCapture::clear();
        EXPECT_EQ(SU_Updater::triggerUpdate(SC_UPDATE_SOURCE_USB, INSTALLED_VERSION, "", "", c.debug), c.expected);
        EXPECT_TRUE(LogCapture::contains(c.line)) << c.line;
        // The remaining checks describe a refusal; where the installer was run, the row ends here.
        if (c.expected == 0)
            continue;
        EXPECT_EQ(vyx::test::readFile(file(PROGRESS_FILE)), "c");
        EXPECT_FALSE(fs::exists(file(MOUNT_SDUPDATE)));
        EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), "inactive");
        // Without a package the update already fails in the check of the stick, so the old file on
        // the partition is not expected to be gone.
        if (c.expected != 3) {
            EXPECT_EQ(board.sdUpdateEntries(), "");
        }
    }
}

// Result 1 means that the second stage is due, and 0 covers all other rows. A finished update goes
// back to inactive and keeps a stored rollback result, but gets success if none was stored. A
// state of active is rolled back on a NAND boot, while on an SD card boot it is left as it is,
// like an unknown state.
TEST_F(UpdateFetch, StartUpSettlesFinishedAndInterruptedUpdates)
{
    const struct
    {
        const char *name;
        std::vector<std::string> env;
        std::string cmdline;
        int expected;
        std::string stateAfter;
        std::string resultAfter;
        std::string line;
    } cases[] = {
        {"none", {"updateState=inactive"}, refreshd::test::NAND_CMDLINE, 0, "inactive", "<unset>",
         "checkUpdateState: no pending update.\n"},
        {"second stage due", {"updateState=updStepSdcard"}, refreshd::test::SDCARD_CMDLINE, 1, "updStepSdcard",
         "<unset>", "checkUpdateState: update pending.\n"},
        {"done", {"updateState=updStepNand", "updateResult=success"}, refreshd::test::NAND_CMDLINE, 0, "inactive",
         "success", "v: update done.\n"},
        {"done, result lost", {"updateState=updStepNand"}, refreshd::test::NAND_CMDLINE, 0, "inactive", "success",
         "v: update done.\n"},
        {"done after a restore", {"updateState=updStepNand", "updateResult=rollback"}, refreshd::test::NAND_CMDLINE,
         0, "inactive", "rollback", "v: update done.\n"},
        {"first stage cut off", {"updateState=active"}, refreshd::test::NAND_CMDLINE, 0, "inactive", "rollback",
         "checkUpdateState: interrupted update, rollback.\n"},
        {"active on the SD card", {"updateState=active"}, refreshd::test::SDCARD_CMDLINE, 0, "active", "<unset>",
         "checkUpdateState: unknown update state.\n"},
        {"unknown", {"updateState=bogus"}, refreshd::test::NAND_CMDLINE, 0, "bogus", "<unset>",
         "checkUpdateState: unknown update state.\n"},
        {"unset", {}, refreshd::test::NAND_CMDLINE, 0, "<unset>", "<unset>", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole environment, so the result stored by one row does not show up in the
        // next, which may expect it to be unset.
        board.tools.makeEnvironment(c.env);
        board.setCmdline(c.cmdline);
        LogCapture::clear();
        EXPECT_EQ(SU_Check::checkUpdateState(), c.expected);
        EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), c.stateAfter);
        EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_RESULT), c.resultAfter);
        if (!c.line.empty()) {
            // Counted rather than searched for, so a line logged twice fails as well.
            EXPECT_EQ(LogCapture::count(c.line), 1);
        }
    }
}

// Restoring is tried at most three times: one failed write leads to two attempts, three failed
// writes to three and no fourth. Without a backup there is no attempt at all, so the environment
// is not erased when nothing could replace it.
TEST(UpdateRollback, RestoresTheSavedEnvironmentOnlyWhenAsked)
{
    const struct
    {
        const char *name;
        bool restore;
        bool backup;
        int failedWrites;
        int attempts;
    } cases[] = {
        {"restored", true, true, 0, 1},
        {"second write succeeds", true, true, 1, 2},
        {"every write fails", true, true, 3, 3},
        {"no backup", true, false, 0, 0},
        {"not asked", false, true, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateBoard board; // the fault table holds for the board's life
        const std::string root = board.root.path();
        board.root.write(MTD_UBOOT_ENV, std::string(16384, '\xff'));
        if (c.backup)
            board.root.write(BACKUP_UBOOT_ENV, std::string(16384, 'e'));
        board.tools.makeEnvironment({"updateState=active", "bootFrom=mmc"});
        board.tools.clearCalls();
        // Fails the nth nandwrite with exit code 1, counting from 1; calls after the last one
        // listed succeed.
        for (int n = 1; n <= c.failedWrites; ++n)
            board.tools.failCall("nandwrite", n, 1);
        LogCapture::clear();
        SU_Helper::rollback(c.restore);
        Calls expected;
        // Each attempt erases the flash again before it writes, a retry included.
        for (int n = 0; n < c.attempts; ++n) {
            expected.push_back("flash_eraseall " + root + MTD_UBOOT_ENV);
            expected.push_back("nandwrite " + root + MTD_UBOOT_ENV + " " + root + BACKUP_UBOOT_ENV);
        }
        // These follow in every row, even after a failed restore or when none was asked for. They
        // have to come after the restore, which would overwrite the variables, and before the
        // reboot, which needs them stored.
        for (const char *call : {"fw_setenv updateState inactive", "fw_setenv bootFrom nand",
                                 "fw_setenv updateResult rollback", "reboot -f"})
            expected.push_back(call);
        EXPECT_EQ(board.tools.calls(), expected);
        // The right side is a bool and counts as 1 or 0, so the message is expected once in the
        // "no backup" row and not at all in the others.
        EXPECT_EQ(LogCapture::count("rollback(): error, uboot env file is missing.\n"), c.restore && !c.backup);
        // The environment started with bootFrom=mmc, so this value can only come from the
        // rollback.
        EXPECT_EQ(board.env(UBOOT_VAR_BOOT_FROM), "nand");
        EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_RESULT), "rollback");
    }
}
