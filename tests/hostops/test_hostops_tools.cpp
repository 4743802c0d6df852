// libHostOps against the stand-in tools of tests/tools: the commands that run,
// their effect on files standing for flash and partitions, and injected faults.
#include "hostops.h"
#include "logcapture.h"
#include "namespaces.h"
#include "standintools.h"
#include "temproot.h"

#include "commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using vyx::test::LogCapture;
using vyx::test::readFile;
using vyx::test::StandInTools;
using vyx::test::TempRoot;
using Calls = std::vector<std::string>;

namespace {

// Runs the flash, environment, mount, archive and reboot operations against tools that act on
// files below a private root, then compares three things: the return value, the recorded tool
// calls and the captured log lines. Each test gets a fresh root and tool set from the fixture.
// Faults are set before the call they should hit, and the call list or log is cleared whenever a
// later comparison must start from nothing. The sync() replacement shares its two counters with
// the reboot test, which resets the call count itself.
class HostOpsTools : public ::testing::Test
{
protected:
    // The captured log is static and outlives a test, so lines left by an earlier one would break
    // the exact comparisons here.
    HostOpsTools() : tools(root.path() + "/.tools") { LogCapture::clear(); }

    // The real location of a device path below the test root.
    std::string at(const std::string &devicePath) const { return root.file(devicePath); }

    // Must stay declared before tools: members are built in declaration order, and tools is given
    // a path inside this root.
    TempRoot root;
    StandInTools tools;
};

// Holds several words on purpose, so that a getter returning the first word and one returning the
// whole value give different results.
const std::string uboot = "U-Boot 2015.10-rc2 (Nov 14 2017 - 14:48:35 +0100)";

int syncCalls = 0;
size_t toolCallsAtSync = 0;

} // namespace

// Takes the place of the C library's sync() in this binary: counts the calls
// and notes how many tool calls had been made by then.
extern "C" void sync() noexcept
{
    ++syncCalls;
    // The tool log holds one line per call, so its newlines give the number of calls so far;
    // without the variable the count is 0.
    const char *log = std::getenv("VYX_TOOL_LOG");
    const std::string text = log ? readFile(log) : "";
    toolCallsAtSync = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(HostOpsTools, UbootEnvironmentOnTheFileBackedImage)
{
    tools.makeEnvironment({"updateState=inactive", "ver=" + uboot, "ethaddr="});
    std::string value = "unchanged";

    EXPECT_EQ(getUbootEnvironmentVariable("updateState", value), 1);
    EXPECT_EQ(value, "inactive");
    // This getter stops at the first space, giving "U-Boot"; getUbootEnvironmentVariableValue
    // returns the complete text of the same variable.
    EXPECT_EQ(getUbootEnvironmentVariable("ver", value), 1);
    EXPECT_EQ(value, "U-Boot");
    EXPECT_EQ(getUbootEnvironmentVariableValue("ver", value), 1);
    EXPECT_EQ(value, uboot);
    EXPECT_TRUE(LogCapture::lines().empty());

    value = "unchanged";
    // Both getters report a missing variable with this same text and leave the caller's string
    // untouched.
    const std::string missing = "HostOps::getEnv error: failed to get 'bootFrom' from u-boot environment.\n";
    EXPECT_EQ(getUbootEnvironmentVariable("bootFrom", value), 0);
    EXPECT_EQ(getUbootEnvironmentVariableValue("bootFrom", value), 0);
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(LogCapture::lines(), Calls({missing, missing}));

    // Set but empty: no first word to take, while the whole value is "".
    LogCapture::clear();
    EXPECT_EQ(getUbootEnvironmentVariable("ethaddr", value), 0);
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(LogCapture::lines(),
              Calls({"HostOps::getEnv failed to extract content from u-boot environment variable 'ethaddr'.\n"}));
    EXPECT_EQ(getUbootEnvironmentVariableValue("ethaddr", value), 1);
    EXPECT_EQ(value, "");

    // A value that tries to leave its quotes is stored as it stands.
    const std::string tricky = "it's '; touch " + at("/pwned") + "; '";
    // The value holds quotes and a touch command. If a shell interpreted any of it, the file would
    // appear or the text read back would differ.
    EXPECT_EQ(setUbootEnvironmentVariable("bootargs_mmc", tricky, 0), 1);
    EXPECT_EQ(setUbootEnvironmentVariable("dq", "${bootargs} \"x\" `id`", 1), 1);
    EXPECT_EQ(setUbootEnvironmentVariable("updateState", "active", 0), 1);
    EXPECT_EQ(getUbootEnvironmentVariableValue("bootargs_mmc", value), 1);
    EXPECT_EQ(value, tricky);
    EXPECT_FALSE(fs::exists(at("/pwned")));
    EXPECT_EQ(getUbootEnvironmentVariableValue("dq", value), 1);
    EXPECT_EQ(value, "${bootargs} \"x\" `id`");
    EXPECT_EQ(getUbootEnvironmentVariable("updateState", value), 1);
    EXPECT_EQ(value, "active");

    EXPECT_EQ(resetUbootEnvironmentVariable("updateState"), 1);
    EXPECT_EQ(getUbootEnvironmentVariable("updateState", value), 0);
    const Calls calls = tools.calls();
    ASSERT_GE(calls.size(), 3u);
    // A reset is fw_setenv with a name and no value, which deletes the variable, so the read after
    // it fails. The first entry is the read that still returned "active".
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()),
              Calls({"fw_printenv updateState", "fw_setenv updateState", "fw_printenv updateState"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fw_setenv updateState active"), calls.end());
}

// A fault with a text counts only the calls holding it: here the second read
// of updateState fails, whatever else was read in between.
TEST_F(HostOpsTools, FaultWithATextCountsTheCallsHoldingIt)
{
    tools.makeEnvironment({"updateState=inactive", "ver=" + uboot});
    tools.clearCalls();
    // The fields are tool, which matching call fails, exit status and text. The three reads of
    // updateState therefore give 0, 1, 0, and the reads of ver do not advance the count.
    std::ofstream(getenv("VYX_TOOL_FAULTS")) << "fw_printenv 2 1 updateState\n";
    const struct
    {
        const char *name;
        int status;
    } reads[] = {{"ver", 0}, {"updateState", 0}, {"ver", 0}, {"updateState", 1}, {"updateState", 0}};
    for (const auto &read : reads) {
        // std::system returns a wait status, not an exit code, so it has to go through WEXITSTATUS
        // before it is compared.
        const int status = std::system(("fw_printenv " + std::string(read.name) + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(status), read.status) << read.name;
    }
}

TEST_F(HostOpsTools, ErasedEnvironmentFailsEveryAccess)
{
    tools.eraseEnvironment();
    std::string value;
    EXPECT_EQ(getUbootEnvironmentVariable("updateState", value), 0);
    EXPECT_EQ(setUbootEnvironmentVariable("updateState", "active", 0), 0);
    EXPECT_EQ(resetUbootEnvironmentVariable("updateResult"), 0);
    // The comparison is exact down to the line ends: the getter's message ends in a newline, those
    // of the set and reset operations do not.
    EXPECT_EQ(LogCapture::lines(),
              Calls({"HostOps::getEnv error: failed to get 'updateState' from u-boot environment.\n",
                     "HostOps: setUbootEnvironmentVariable(): error, call to fw_setenv failed",
                     "HostOps: resetUbootEnvironmentVariable(): error, call to fw_setenv failed"}));
}

TEST_F(HostOpsTools, FlashOperationsActOnPlainFiles)
{
    const std::string mtd = root.write("/dev/mtd2", std::string(4096, 'o'));
    const std::string image = root.write("/img/uImage", "kernel");
    const std::string busybox = at("/mnt/sdrootfs/bin/busybox");
    fs::create_directories(fs::path(busybox).parent_path());
    fs::create_symlink(StandInTools::toolsDir() + "/busybox", busybox);
    const std::string dump = at("/mnt/sdcard/.backup/kernel_dump.bin");
    fs::create_directories(fs::path(dump).parent_path());

    // Erased flash reads as 0xff in each byte, so the old 'o' content must be gone before the
    // image is written.
    EXPECT_EQ(eraseFlash(mtd), 1);
    EXPECT_EQ(readFile(mtd), std::string(4096, '\xff'));
    EXPECT_EQ(nandWrite(mtd, image, 0), 0); // not page-aligned without padding
    EXPECT_EQ(nandWrite(mtd, image, 1), 1);
    // The image has 6 bytes and the partition 4096, so 4090 bytes keep the erased value; padding
    // adds only 0xff.
    EXPECT_EQ(readFile(mtd), "kernel" + std::string(4090, '\xff'));
    EXPECT_EQ(nandDump(dump, mtd, busybox, 1), 1);
    EXPECT_EQ(readFile(dump), readFile(mtd));
    EXPECT_EQ(ubiformat(mtd, image), 1);
    EXPECT_EQ(readFile(mtd), "kernel" + std::string(4090, '\xff'));
    // An image larger than the partition is refused and leaves it as it was.
    const std::string big = root.write("/img/rootfs.ubi", std::string(4097, 'r'));
    EXPECT_EQ(nandWrite(mtd, big, 1), 0);
    EXPECT_EQ(ubiformat(mtd, big), 0);
    EXPECT_TRUE(readFile(mtd) == "kernel" + std::string(4090, '\xff')) << "partition changed";

    // The successful dump above was the first busybox call, so this fault hits the next one.
    tools.failCall("busybox", 2, 1);
    EXPECT_EQ(nandDump(dump, mtd, busybox, 0), 0);
    // The refused writes appear here too, since the tool itself rejects them. The last argument of
    // nandWrite adds -p, and that of nandDump adds --bb=padbad.
    EXPECT_EQ(tools.calls(), Calls({"flash_eraseall " + mtd, "nandwrite " + mtd + " " + image,
                                    "nandwrite -p " + mtd + " " + image,
                                    "busybox nanddump --bb=padbad -f " + dump + " " + mtd,
                                    "ubiformat " + mtd + " -f " + image,
                                    "nandwrite -p " + mtd + " " + big, "ubiformat " + mtd + " -f " + big,
                                    "busybox nanddump -f " + dump + " " + mtd}));
    EXPECT_EQ(tools.log().front(), "1 flash_eraseall " + mtd);
}

// Programming NAND only clears bits: an image written over flash that was
// not erased comes out as the AND of old and new, as after a failed erase.
TEST_F(HostOpsTools, NandWriteNeedsErasedFlash)
{
    // Two different patterns make the AND differ from both images. At i = 2, first is 15, second
    // is 116 (0x5a + 26), and 15 & 116 gives 4.
    std::string first(2048, '\0'), second(2048, '\0'), both(2048, '\0');
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<char>(i * 7 + 1);
        second[i] = static_cast<char>(i * 13 + 0x5a);
        both[i] = static_cast<char>(first[i] & second[i]);
    }
    // The images fill half of the 4096-byte partition; the other half must stay erased throughout.
    const std::string tail(2048, '\xff');
    const std::string mtd = root.write("/dev/mtd2", std::string(4096, '\xff'));
    const std::string firstImage = root.write("/img/first", first);
    const std::string secondImage = root.write("/img/second", second);

    EXPECT_EQ(nandWrite(mtd, firstImage, 0), 1);
    EXPECT_EQ(nandWrite(mtd, secondImage, 0), 1); // the tool cannot tell
    EXPECT_TRUE(readFile(mtd) == both + tail) << "not the AND of both images";

    EXPECT_EQ(eraseFlash(mtd), 1);
    EXPECT_EQ(nandWrite(mtd, secondImage, 0), 1);
    EXPECT_TRUE(readFile(mtd) == second + tail) << "not the second image";

    // The second erase fails and leaves the second image in place. Writing the first over it gives
    // the same bytes as before, because AND does not depend on the order.
    tools.failCall("flash_eraseall", 2, 1);
    EXPECT_EQ(eraseFlash(mtd), 0);
    EXPECT_EQ(nandWrite(mtd, firstImage, 0), 1);
    EXPECT_TRUE(readFile(mtd) == both + tail) << "a failed erase left the flash erased";
}

TEST_F(HostOpsTools, MountReportsWhetherTheDirectoryIsAMountPoint)
{
    const std::string dir = at("/mnt/sdupdate");
    // The directory does not exist yet, so the root is remounted writable just long enough to
    // create it, and is read-only again before the partition is mounted.
    EXPECT_EQ(mountPartition("/dev/mmcblk0p3", dir), 1); // created, then mounted
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(tools.calls(), Calls({"mount -o remount,rw /", "mount -o remount,ro /",
                                    "mount /dev/mmcblk0p3 " + dir}));
    EXPECT_EQ(LogCapture::lines(), Calls({"HostOps: mounting partition \"/dev/mmcblk0p3\" to \"" + dir + "\"\n",
                                          "HostOps::remountRoot: write only\n",
                                          "HostOps::remountRoot: readable\n"}));

    tools.clearCalls();
    // The result tells whether the directory is a mount point, not whether the mount command
    // succeeded. With the directory already there, no remount of the root is needed either.
    EXPECT_EQ(mountPartition("/dev/mmcblk0p3", dir), 1); // already mounted there: mount fails, still 1
    EXPECT_EQ(tools.calls(), Calls({"mount /dev/mmcblk0p3 " + dir}));

    const std::string other = root.mkdir("/mnt/sdlinux");
    // With mount failing and nothing mounted on this directory before, the probe finds no mount
    // point and the result is 0.
    tools.failCall("mount", 0, 32);
    EXPECT_EQ(mountPartition("/dev/mmcblk0p1", other), 0);

    // A plain file stands where the parent directory should be, so creating the subdirectory must
    // fail.
    root.write("/mnt/file", "");
    LogCapture::clear();
    EXPECT_EQ(mountPartition("/dev/mmcblk0p2", at("/mnt/file/sub")), 0);
    EXPECT_EQ(LogCapture::lines().back(),
              "HostOps: error, unable to create destination directory \"" + at("/mnt/file/sub") + "\"\n");
}

TEST_F(HostOpsTools, UnmountNeverDeletesAMountedFileSystem)
{
    const std::string dir = at("/mnt/sdlinux");
    ASSERT_EQ(mountPartition("/dev/mmcblk0p1", dir), 1);
    root.write("/mnt/sdlinux/uImage", "kernel");
    tools.clearCalls();

    // Only the first umount fails, so the later call with the same directory can succeed.
    tools.failCall("umount", 1, 1);
    EXPECT_EQ(unmountPartition(dir, 0), 0);
    EXPECT_EQ(readFile(dir + "/uImage"), "kernel");
    // The root goes back to read-only even when umount fails; otherwise an error would leave it
    // writable.
    EXPECT_EQ(tools.calls(), Calls({"mount -o remount,rw /", "umount " + dir, "mount -o remount,ro /"}));

    // The second argument asks for the contents to be cleared first, which is why the kernel file
    // does not get in the way.
    EXPECT_EQ(unmountPartition(dir, 1), 1); // cleared, unmounted, mount point removed
    EXPECT_FALSE(fs::exists(dir));

    tools.clearCalls();
    LogCapture::clear();
    EXPECT_EQ(unmountPartition(dir, 0), 1); // missing: nothing to do
    EXPECT_TRUE(tools.calls().empty());
    EXPECT_EQ(LogCapture::lines(), Calls({"HostOps: unmounting partition: " + dir + "\n"}));

    // Never mounted and not empty: umount fails, the files stay.
    root.write("/mnt/sdrootfs/bin/busybox", "x");
    // Success means that nothing is mounted there any more. The failed removal of the non-empty
    // directory is only logged and does not change the result.
    EXPECT_EQ(unmountPartition(at("/mnt/sdrootfs"), 0), 1);
    EXPECT_EQ(readFile(at("/mnt/sdrootfs/bin/busybox")), "x");
    EXPECT_TRUE(LogCapture::contains("HostOps::unmountPartition error: Directory not empty\n"));
}

// A real file system in a private mount namespace, which neither the
// stand-in tools nor the test root's mount table know of: the probe must
// find it by its device, as on the board. An ordinary user gets the mount
// namespace inside a user namespace of its own.
TEST_F(HostOpsTools, RealMountIsFoundByItsDevice)
{
    std::string error;
    if (!vyx::test::enterNamespaces(CLONE_NEWNS, &error)) {
        // Root is expected to be able to do this, so a refusal is a failure; for an ordinary user
        // it depends on the machine and only skips the test.
        if (vyx::test::isMachineRoot())
            FAIL() << error;
        GTEST_SKIP() << "an ordinary user cannot make a private mount namespace on this machine: " << error;
    }
    // A new mount namespace can still share mount events with its parent. Making the whole tree
    // private keeps the tmpfs below from spreading out of it.
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    const std::string dir = root.mkdir("/mnt/sdupdate");
    ASSERT_EQ(mount("vyx-test", dir.c_str(), "tmpfs", 0, "size=1m"), 0);
    // A failed ASSERT leaves the function early, so the unmount sits in a destructor. It runs
    // before the fixture's root is destroyed; after a normal run the directory is already gone and
    // the ignored call has no effect.
    struct Unmount
    {
        std::string dir;
        ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount{dir};
    root.write("/mnt/sdupdate/update/md5ChkSum.txt", "sums");
    // With both tools failing, the results below can come only from probing the directory: 1 and 0
    // while the tmpfs is there, then 0 and 1 once it is unmounted.
    tools.failCall("mount", 0, 32);
    tools.failCall("umount", 0, 32);

    EXPECT_EQ(mountPartition("/dev/mmcblk0p3", dir), 1);
    EXPECT_EQ(unmountPartition(dir, 0), 0);
    EXPECT_EQ(readFile(dir + "/update/md5ChkSum.txt"), "sums");

    // Unmounts with the system call, since the umount tool is still set to fail.
    ASSERT_EQ(umount2(dir.c_str(), 0), 0);
    EXPECT_EQ(mountPartition("/dev/mmcblk0p3", dir), 0);
    EXPECT_EQ(unmountPartition(dir, 0), 1);
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(HostOpsTools, FreeSizeFromDf)
{
    // df reports KiB: 153600 * 1024 = 157286400 bytes. 5242880 KiB is 5 GiB, more than an int
    // holds, so the result stops at INT_MAX. Text that is not a number gives 0.
    const struct
    {
        const char *available;
        int bytes;
    } cases[] = {{"153600", 157286400}, {"153599", 157285376}, {"5242880", INT_MAX}, {"none", 0}};
    for (const auto &c : cases) {
        setenv("VYX_DF_AVAIL", c.available, 1);
        EXPECT_EQ(getFreeSize("/mnt/sdcard"), c.bytes) << c.available;
    }
    // The process environment outlives the fixture, so the last value would otherwise reach later
    // tests.
    unsetenv("VYX_DF_AVAIL");
    EXPECT_EQ(tools.calls().front(), "df /mnt/sdcard");
}

TEST_F(HostOpsTools, ChecksumsAndArchivesWithTheRealTools)
{
    root.write("/pkg/update/firmware/uImage", "kernel");
    root.write("/pkg/update/versions/updateSwVersion.txt", "2.1.0.1\n");
    const std::string pkg = at("/pkg");
    // The sums are made from inside update, so the list holds relative names and still matches
    // after the archive is unpacked in another directory.
    ASSERT_EQ(std::system(("cd " + pkg + "/update && md5sum firmware/uImage versions/updateSwVersion.txt > md5ChkSum.txt"
                           " && cd " + pkg + " && tar -cjf p.tbz2 update").c_str()), 0);
    const std::string out = root.mkdir("/out");
    EXPECT_EQ(extractFile(pkg + "/p.tbz2", out), 1);
    EXPECT_EQ(checkMD5Sum(out + "/update", "md5ChkSum.txt"), 1);
    // Changes a file after extraction while the list keeps the old sum, so the same check must now
    // fail.
    root.write("/out/update/firmware/uImage", "kernel!");
    EXPECT_EQ(checkMD5Sum(out + "/update", "md5ChkSum.txt"), 0);
    EXPECT_EQ(extractFile(pkg + "/missing.tbz2", out), 0);
}

TEST_F(HostOpsTools, CommandsAndRebootGiveTheRawStatus)
{
    // The result is the wait status with the exit code in its high byte: exit 3 comes back as 768,
    // not 3.
    EXPECT_EQ(executeSystemCommand("exit 3"), 3 << 8);
    // The counter is global and other code in this process may have called sync() already.
    syncCalls = 0;
    EXPECT_EQ(reboot(), 0);
    EXPECT_EQ(syncCalls, 1);
    // The buffers must be flushed before the forced reboot, because reboot -f does not go through
    // the normal shutdown. No recorded tool call at that moment proves the order.
    EXPECT_EQ(toolCallsAtSync, 0u); // before "reboot -f" ran
    tools.failCall("reboot", 2, 7);
    EXPECT_EQ(reboot(), 7 << 8);
    EXPECT_EQ(tools.calls(), Calls({"reboot -f", "reboot -f"}));
}

TEST_F(HostOpsTools, RefusedArgumentsRunNothing)
{
    const std::string evil = "x;touch " + at("/pwned");
    std::string value;
    // Each row pairs an operation with its own failure value: 0 for most, but 256 for the
    // download, which returns a raw status where 0 means success. The name in the row must also
    // match the one in the log message.
    const struct
    {
        const char *line;
        std::function<int()> run;
        int failure;
    } cases[] = {
        {"nandWrite", [&] { return nandWrite(evil, "img", 1); }, 0},
        {"nandDump", [&] { return nandDump("out", "/dev/mtd1", evil, 1); }, 0},
        {"eraseFlash", [&] { return eraseFlash(evil); }, 0},
        {"ubiformat", [&] { return ubiformat("/dev/mtd3", evil); }, 0},
        {"resetUbootEnvironmentVariable", [&] { return resetUbootEnvironmentVariable(evil); }, 0},
        {"getUbootEnvironmentVariable", [&] { return getUbootEnvironmentVariable(evil, value); }, 0},
        {"getUbootEnvironmentVariableValue", [&] { return getUbootEnvironmentVariableValue(evil, value); }, 0},
        {"setUbootEnvironmentVariable", [&] { return setUbootEnvironmentVariable(evil, "v", 0); }, 0},
        // fw_setenv would take it for an option, store nothing and exit with 0.
        {"setUbootEnvironmentVariable", [&] { return setUbootEnvironmentVariable("bootdelay", "-s", 0); }, 0},
        {"mountPartition", [&] { return mountPartition("--bind", at("/mnt/x")); }, 0},
        {"mountPartition", [&] { return mountPartition(evil, at("/mnt/x")); }, 0},
        {"unmountPartition", [&] { return unmountPartition(evil, 1); }, 0},
        {"checkMD5Sum", [&] { return checkMD5Sum(evil, "md5ChkSum.txt"); }, 0},
        {"extractFile", [&] { return extractFile("p.tbz2", evil); }, 0},
        {"getFreeSize", [&] { return getFreeSize(evil); }, 0},
        {"downloadFileFromSFTP", [&] { return downloadFileFromSFTP("h", "/sftp/f", evil, "device", "p"); }, 256},
        {"downloadFileFromSFTP", [&] { return downloadFileFromSFTP("h", "/sftp/f", "/tmp/f", "device", "p\"`x`"); }, 256},
    };
    for (const auto &c : cases) {
        LogCapture::clear();
        EXPECT_EQ(c.run(), c.failure) << c.line;
        EXPECT_EQ(LogCapture::lines(), Calls({"HostOps::" + std::string(c.line) + " error: invalid argument\n"}));
    }
    LogCapture::clear();
    // The host has a check and a message of its own, so it cannot share the loop above.
    EXPECT_EQ(downloadFileFromSFTP("x\";touch " + at("/pwned") + ";\"", "/a", "/b", "u", "p"), 256);
    EXPECT_EQ(LogCapture::lines(), Calls({"HostOps::downloadFileFromSFTP error: invalid host\n"}));
    // One check covers all rows, as the call list is not cleared between them: a refusal has to
    // come before any tool starts.
    EXPECT_TRUE(tools.calls().empty());
    EXPECT_FALSE(fs::exists(at("/pwned")));
    // mountPartition creates a missing directory, so its absence shows that the device argument is
    // checked before that step.
    EXPECT_FALSE(fs::exists(at("/mnt/x")));
}
