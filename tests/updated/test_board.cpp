// The simulated board: what init lays out and keeps, and the boot step's
// verdict for each board state an update can leave behind.
#include "board.h"
#include "boardimage.h"
#include "powercut.h"
#include "supervisor.h"
#include "temproot.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace UpdateConstants;
using vyx::test::TempRoot;
namespace fs = std::filesystem;

namespace {

const std::string TOOLS = std::string(VYX_SOURCE) + "/tests/tools";

std::string initBoard(const TempRoot &root)
{
    std::string error;
    EXPECT_TRUE(board::init(root.path(), "1.0.0.0", UBOOT_VERSION_TEXT, TOOLS, error)) << error;
    return root.path();
}

void editEnvironment(const std::string &root, const std::function<void(board::Environment &)> &edit)
{
    board::Environment env = board::readEnvironment(root + MTD_UBOOT_ENV).value();
    edit(env);
    ASSERT_TRUE(board::writeEnvironment(root + MTD_UBOOT_ENV, env));
}

void writeImage(const std::string &file, const std::string &kind, const std::string &label)
{
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << board::makeImage(kind, label);
}

// An SD card as the first stage leaves it for version `version`.
void sdCardOf(const std::string &root, const std::string &version)
{
    writeImage(root + SD_PART_LINUX + "/uImage", "kernel", version);
    writeImage(root + SD_PART_LINUX + "/" + DEVICETREE_FILE, "dtb", version);
    fs::create_directories(root + SD_PART_UPDATE + "/etc");
    std::ofstream(root + SD_PART_UPDATE + "/etc/vyx-version.txt") << version << "\n";
    editEnvironment(root, [](board::Environment &env) {
        env["bootFrom"] = "mmc";
        // Both `${...}` references expand to nothing on this board: the verdict test expects a
        // command line that starts at noinitrd and has a single blank before ip=off.
        env["bootargs_mmc"] = "setenv bootargs ${bootargs} noinitrd root=/dev/mmcblk0p3 rootfstype=ext4 rw rootwait "
                              "${mtdparts} ip=off";
        env["bootcmd_mmc"] = "run bootargs_mmc; ext2load mmc 0:1 ${loadaddr} uImage";
    });
}

// Programs `image` over `file` as NAND does without an erase: old AND new.
void programOver(const std::string &file, const std::string &image)
{
    // Opened for reading and writing, the file is not truncated, and bytes past the image keep
    // their old value. It must be at least as long as `image`: a short read sets the stream's fail
    // state and then nothing is written.
    std::fstream flash(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string old(image.size(), '\0');
    flash.read(old.data(), std::streamsize(old.size()));
    // Programming can clear bits but not set them: old 0xF0 and new 0x3C give 0x30, while an
    // erased 0xFF takes the new byte as it is.
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = char(old[i] & image[i]);
    flash.seekp(0);
    flash.write(old.data(), std::streamsize(old.size()));
}

} // namespace

TEST(Board, BootVerdictForEachBoardState)
{
    const struct
    {
        const char *name;
        std::function<void(const std::string &)> prepare;
        bool booted;
        std::string verdict; // "nand 1.0.0.0" or the reason
        std::string cmdline;
    } cases[] = {
        {"factory", [](const std::string &) {}, true, "nand 1.0.0.0",
         "noinitrd ubi.mtd=rootfs root=ubi0:rootfs rootfstype=ubifs rw gpmi_debug_init ip=off"},
        {"erased environment: the default one",
         [](const std::string &r) { std::ofstream(r + MTD_UBOOT_ENV) << std::string(board::ENV_SIZE, '\xff'); },
         true, "nand 1.0.0.0", ""},
        {"U-Boot erased",
         [](const std::string &r) { std::ofstream(r + MTD_UBOOT) << std::string(0x40000, '\xff'); }, false,
         "no U-Boot in mtd0", ""},
        {"no bootcmd", [](const std::string &r) { editEnvironment(r, [](auto &env) { env.erase("bootcmd"); }); },
         false, "no bootcmd", ""},
        {"SD boot without its scripts",
         [](const std::string &r) { editEnvironment(r, [](auto &env) { env["bootFrom"] = "mmc"; }); }, false,
         "no bootcmd_mmc", ""},
        {"unknown boot device",
         [](const std::string &r) { editEnvironment(r, [](auto &env) { env["bootFrom"] = "usb"; }); }, false,
         "no bootcmd_usb", ""},
        {"first stage done", [](const std::string &r) { sdCardOf(r, "2.0.0.0"); }, true, "sdcard 2.0.0.0",
         "noinitrd root=/dev/mmcblk0p3 rootfstype=ext4 rw rootwait ip=off"},
        {"SD root emptied",
         [](const std::string &r) {
             sdCardOf(r, "2.0.0.0");
             fs::remove_all(r + SD_PART_UPDATE + "/etc");
         },
         false, "SD card root missing, kernel 2.0.0.0", ""},
        {"NAND half written",
         [](const std::string &r) {
             std::ofstream(r + MTD_KERNEL, std::ios::binary) << board::makeImage("kernel", "2.0.0.0");
         },
         false, "images of versions 2.0.0.0 and 1.0.0.0", ""},
        {"kernel written without an erase",
         [](const std::string &r) { programOver(r + MTD_KERNEL, board::makeImage("kernel", "2.0.0.0")); }, false,
         "no valid kernel image in mtd2", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        const std::string r = initBoard(root);
        c.prepare(r);
        const board::Verdict verdict = board::boot(r);
        EXPECT_EQ(verdict.booted, c.booted);
        EXPECT_EQ(c.booted ? verdict.device + " " + verdict.version : verdict.reason, c.verdict);
        if (!c.cmdline.empty()) {
            EXPECT_EQ(vyx::test::readFile(r + "/proc/cmdline"), c.cmdline + "\n");
            EXPECT_EQ(vyx::test::readFile(r + "/etc/vyx-version.txt"), verdict.version + "\n");
        }
    }
}

// A mount is simulated by a pair: a link at the mount point and a line in the mount table. The
// test fakes both, as a program cut off before its umount would leave them, and the boot has to
// undo both.
TEST(Board, BootClearsLeftoverMounts)
{
    TempRoot root;
    const std::string r = initBoard(root);
    // The link cannot be created over an existing directory, so that goes first; remove() takes a
    // directory just when it is empty.
    fs::remove(r + MOUNT_SDUPDATE);
    fs::create_directories(fs::path(r + MOUNT_SDUPDATE).parent_path());
    fs::create_directory_symlink(r + SD_PART_UPDATE, r + MOUNT_SDUPDATE);
    std::ofstream(r + "/proc/self/mountinfo", std::ios::app) << "101 1 0:101 / " << r + SD_PART_UPDATE << " rw\n";
    ASSERT_TRUE(board::boot(r).booted);
    EXPECT_FALSE(fs::is_symlink(r + MOUNT_SDUPDATE));
    EXPECT_TRUE(fs::is_empty(r + MOUNT_SDUPDATE));
    const std::string table = vyx::test::readFile(r + "/proc/self/mountinfo");
    EXPECT_EQ(table.find(SD_PART_UPDATE), std::string::npos);
    EXPECT_NE(table.find(fs::canonical(r + MOUNT_SDCARD).string()), std::string::npos);
}

// Runs init twice with different versions and U-Boot texts, so that a value overwritten by the
// second run would show. In between, some values are changed, which must stay, and bootcmd_nand is
// removed, which must come back.
TEST(Board, InitKeepsWhatExistsAndAddsWhatIsMissing)
{
    TempRoot root;
    const std::string r = initBoard(root);
    editEnvironment(r, [](board::Environment &env) {
        env["device_id"] = "4711";
        env["updateState"] = "updStepSdcard";
        env.erase("bootcmd_nand");
    });
    std::ofstream(r + "/etc/vyx-version.txt") << "1.5.0.0\n";
    std::string error;
    ASSERT_TRUE(board::init(r, "9.9.9.9", "other", TOOLS, error)) << error;
    const board::Environment env = board::readEnvironment(r + MTD_UBOOT_ENV).value();
    EXPECT_EQ(env.at("device_id"), "4711");
    EXPECT_EQ(env.at("updateState"), "updStepSdcard");
    // The gap is filled from the second call's factory values, while `ver` below still holds the
    // first call's text: variables are merged one by one.
    EXPECT_EQ(env.at("bootcmd_nand"), board::factoryEnvironment("other").at("bootcmd_nand"));
    EXPECT_EQ(env.at("ver"), UBOOT_VERSION_TEXT);
    EXPECT_EQ(board::readImage(r + MTD_KERNEL)->label, "1.0.0.0");
    EXPECT_EQ(vyx::test::readFile(r + "/etc/vyx-version.txt"), "1.5.0.0\n");
    EXPECT_EQ(fs::read_symlink(r + SD_PART_ROOTFS + BUSYBOX_SUBPATH), TOOLS + "/busybox");

    EXPECT_FALSE(board::init(r + "/a b", "1.0.0.0", "x", TOOLS, error));
    EXPECT_NE(error.find("not a safe shell word"), std::string::npos);
}

// Runs `script` by sh on a fresh board under the supervisor; its output and result.
std::pair<std::string, int> runBoard(const TempRoot &root, const std::string &script, int maxBoots = 0)
{
    initBoard(root);
    board::RunOptions options;
    options.root = root.path();
    options.tools = TOOLS;
    options.command = {"sh", "-c", script};
    options.maxBoots = maxBoots;
    std::ostringstream out;
    // The result is the script's own exit status when it ends by itself, 1 for a bricked board and
    // 0 at the boot limit. With `maxBoots` left at 0 a script can reboot and run again, so it has
    // to end the run itself.
    const int result = board::run(options, out);
    return {out.str(), result};
}

// The script would sleep for 10 s after its reboot call; the supervisor ends it and boots again,
// until the limit of 3 boots. Files in the root outlive a boot, so /boots gathers the first 12
// characters of the command line, "noinitrd ubi", once per boot.
TEST(BoardRun, RebootEndsTheProgramsAndBootsAgain)
{
    TempRoot root;
    const auto [out, result] =
        runBoard(root, "cut -c1-12 \"$VYX_ROOT/proc/cmdline\" >>\"$VYX_ROOT/boots\"\nreboot -f\nsleep 10\n", 3);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "booted nand 1.0.0.0\nbooted nand 1.0.0.0\nbooted nand 1.0.0.0\n");
    EXPECT_EQ(vyx::test::readFile(root.file("/boots")), "noinitrd ubi\nnoinitrd ubi\nnoinitrd ubi\n");
    EXPECT_EQ(vyx::test::readFile(root.file("/.board/calls.log")), "1 reboot -f\n2 reboot -f\n3 reboot -f\n");
}

// In two cases the file `again` tells the boots apart: the first boot finds it missing, creates it
// and reboots, the second exits with a status of its own. That status is neither 0 nor 1, so it
// cannot be taken for the boot limit or a bricked board.
TEST(BoardRun, StopsWhenTheProgramsEndOrTheBoardBricks)
{
    const struct
    {
        const char *name;
        std::string script;
        int result;
        std::string out;
    } cases[] = {
        {"ends by itself", "[ -e \"$VYX_ROOT/again\" ] && exit 7\ntouch \"$VYX_ROOT/again\"\nreboot -f\n", 7,
         "booted nand 1.0.0.0\nbooted nand 1.0.0.0\n"},
        {"bricked", "fw_setenv bootFrom usb\nreboot -f\n", 1, "booted nand 1.0.0.0\nbricked: no bootcmd_usb\n"},
        // An erased environment reads as the default one, for U-Boot and the tools alike.
        {"erased environment",
         "[ -e \"$VYX_ROOT/again\" ] && { [ \"$(fw_printenv bootFrom)\" = bootFrom=nand ] && exit 3; exit 9; }\ntouch \"$VYX_ROOT/again\"\n"
         "flash_eraseall \"$VYX_UBOOT_ENV\"\nreboot -f\n",
         3, "booted nand 1.0.0.0\nbooted nand 1.0.0.0\n"},
        // A fault with a text holds across boots for the calls that name it.
        {"fault with a text",
         "echo 'nandwrite * 1 firmware/uImage' >\"$VYX_TOOL_FAULTS\"\n"
         "nandwrite \"$VYX_ROOT/dev/mtd4\" /x/firmware/uImage || exit 4\n", 4, "booted nand 1.0.0.0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        const auto [out, result] = runBoard(root, c.script);
        // In the erased case 3 means that bootFrom read as nand, 9 that it did not. In the last
        // case 4 shows that the fault hit: `*` takes every call, 1 is the failing status, and the
        // text matches the argument /x/firmware/uImage.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, c.out);
    }
}

// A cut at the second cut point: the first write stays, the cut one and
// what follows never happen, the SD card loses what it had not flushed, and
// the board boots again.
TEST(BoardRun, PowerCutStopsAtItsCallAndLosesWhatWasNotFlushed)
{
    TempRoot root;
    initBoard(root);
    root.write(MOUNT_SDCARD + "/flushed.txt", "kept\n");
    board::markSynced(root.path());
    board::armCutPoints(root.path());
    board::RunOptions options;
    options.root = root.path();
    options.tools = TOOLS;
    // The first boot counts fw_setenv a as 1 and fw_setenv b as 2, and the power goes at b. The
    // file `again` lies outside the SD card and survives, so the second boot exits with 5.
    options.powerCutAt = 2;
    options.command = {"sh", "-c",
                       "[ -e \"$VYX_ROOT/again\" ] && exit 5\ntouch \"$VYX_ROOT/again\"\n"
                       "sleep 0.05\necho new >\"$VYX_ROOT/mnt/sdcard/unflushed.txt\"\n"
                       "fw_setenv a 1\nfw_setenv b 2\nfw_setenv c 3\nsleep 10\n"};
    std::ostringstream out;
    EXPECT_EQ(board::run(options, out), 5);
    EXPECT_EQ(out.str(), "booted nand 1.0.0.0\nbooted nand 1.0.0.0\n");
    // The call at which the power went is listed too, though it had no effect; c was never
    // reached.
    EXPECT_EQ(board::cutPoints(root.path()), (std::vector<std::string>{"fw_setenv a 1", "fw_setenv b 2"}));
    const board::Environment env = board::readEnvironment(root.file(MTD_UBOOT_ENV)).value();
    EXPECT_EQ(env.count("a"), 1u);
    EXPECT_EQ(env.count("b"), 0u);
    EXPECT_EQ(vyx::test::readFile(root.file(MOUNT_SDCARD + "/flushed.txt")), "kept\n");
    EXPECT_TRUE(fs::exists(root.file(MOUNT_SDCARD + "/unflushed.txt")));
    EXPECT_EQ(fs::file_size(root.file(MOUNT_SDCARD + "/unflushed.txt")), 0u);
}

// A file written right after a sync point is lost at a cut and one written
// right before it is kept, however coarsely the file system's clock ticks:
// for the supervisor's own sync points and for the sync tool. The tool only
// records the call: the next sync on PATH (the machine's) never runs.
TEST(BoardRun, SyncPointOrdersTheWritesAroundIt)
{
    const std::vector<std::pair<std::string, bool>> cases = {{"supervisor", false}, {"sync tool", true}};
    for (const auto &[name, tool] : cases) {
        SCOPED_TRACE(name);
        TempRoot root;
        initBoard(root);
        const std::string before = root.file(MOUNT_SDCARD + "/before.txt"), after = root.file(MOUNT_SDCARD + "/after.txt");
        root.write(MOUNT_SDCARD + "/before.txt", "kept\n");
        if (tool) {
            const std::string machine = root.mkdir("/machine-bin");
            root.write("/machine-bin/sync", "#!/bin/sh\ntouch \"$0.ran\"\n");
            fs::permissions(machine + "/sync", fs::perms::owner_all);
            // The variables apply to sync alone, and && lets the write follow at once, with no
            // pause that would hide a coarse clock.
            const std::string command = "PATH=" + TOOLS + ":" + machine + ":$PATH VYX_SYNC_MARK=" + root.file(board::SYNC_MARK)
                                        + " sync && echo lost >" + after;
            ASSERT_EQ(std::system(command.c_str()), 0);
            EXPECT_FALSE(fs::exists(machine + "/sync.ran"));
        } else {
            board::markSynced(root.path());
            root.write(MOUNT_SDCARD + "/after.txt", "lost\n");
        }
        board::loseUnflushed(root.path());
        EXPECT_EQ(vyx::test::readFile(before), "kept\n");
        EXPECT_EQ(fs::file_size(after), 0u);
    }
}

// Ended by SIGTERM (a test's clean-up, Ctrl-C of the desktop run), the
// supervisor takes the boot's programs with it.
TEST(BoardRun, TerminatedSupervisorEndsTheBootsPrograms)
{
    TempRoot root;
    initBoard(root);
    const std::string pidFile = root.file("/program.pid");
    const pid_t supervisor = fork();
    if (supervisor == 0) {
        // The shell writes its pid to a second file and renames it, so the reader finds either no
        // file or a complete pid. exec then keeps that pid for sleep, which makes it the pid of
        // the boot's program.
        execl(VYX_BOARD, VYX_BOARD, "run", root.path().c_str(), "--", "sh", "-c",
              ("echo $$ >" + pidFile + ".new && mv " + pidFile + ".new " + pidFile + " && exec sleep 60").c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    pid_t program = 0;
    // Waits up to 2000 times 10 ms, about 20 s. While the file is missing the read fails and
    // `program` stays 0.
    for (int i = 0; i < 2000 && program == 0; ++i) {
        std::ifstream(pidFile) >> program;
        if (program == 0)
            usleep(10000);
    }
    ASSERT_GT(program, 0);
    kill(supervisor, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(supervisor, &status, 0), supervisor);
    // A normal exit with 128 + 15 = 143 shows that the supervisor handled the signal; had the
    // signal killed it, WIFEXITED would be false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM);
    // Signal 0 sends nothing and just asks whether the process exists. A zombie would still count,
    // so the program must be gone and reaped by the time of this check.
    EXPECT_NE(kill(program, 0), 0);
}
