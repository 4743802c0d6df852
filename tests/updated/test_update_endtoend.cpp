// The whole update end to end on a fresh simulated board: the real Refresh_d
// at every boot, the real deployer in the package, a peer playing the GUI.
#include "boardharness.h"
#include "board.h"
#include "boardimage.h"
#include "sftpserver.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

using namespace UpdateConstants;
using refreshd::test::BoardHarness;
using refreshd::test::BoardRun;
using refreshd::test::BoardScenario;
using Messages = std::vector<std::string>;
using vyx::test::SftpServer;
namespace fs = std::filesystem;

namespace {

// A boot's update messages; a (32,38) 6 may be lost to the reboot that follows it.
Messages updateMessages(const refreshd::test::BootRecord &boot)
{
    // The prefix test drops (32,39) with whatever value follows, whereas only the value 6 of
    // (32,38) is dropped. From "(32,38) 3", "(32,38) 6", "(32,39) 1" just the first remains. Order
    // is kept, so callers can compare whole sequences.
    Messages out;
    for (const std::string &m : boot.messages)
        if (m != "(32,38) 6" && m.rfind("(32,39)", 0) != 0)
            out.push_back(m);
    return out;
}

std::string imageLabel(const BoardHarness &h, const std::string &mtd)
{
    // The placeholder makes an unreadable image fail a comparison with a visible text instead of
    // dereferencing an empty result.
    const auto image = board::readImage(h.root() + mtd);
    return image ? image->label : "<none>";
}

std::string envValue(const BoardHarness &h, const std::string &name)
{
    // An unreadable environment and a missing variable both give "<unset>"; the count comes first
    // because at() throws on a missing name.
    const auto env = board::readEnvironment(h.root() + MTD_UBOOT_ENV);
    return env && env->count(name) ? env->at(name) : "<unset>";
}

std::string dump(const BoardRun &run)
{
    std::string out;
    for (const auto &b : run.boots) {
        out += b.verdict + " [" + b.version + "]";
        for (const std::string &m : b.messages)
            out += " " + m;
        out += "\n";
    }
    return out;
}

// Each test gets its own harness and so its own board. Only the WLAN tests need the shared server
// and skip without it; the USB tests run regardless.
class UpdateEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (SftpServer::available())
            SftpServer::start(SFTP_HOST);
    }
    static void TearDownTestSuite()
    {
        if (SftpServer::available())
            SftpServer::stop();
    }
    // A package on the update server, requested with an empty server text
    // (the built-in name), `freeKiB` free on the data partition.
    BoardScenario wlanUpdate(const std::string &freeKiB) const
    {
        // The package goes into the server's folder, unlike in the USB tests, which use the
        // harness's default place. The board already carries the U-Boot text that an update ends
        // on.
        h.package("2.0.0.0", SftpServer::folder());
        BoardScenario scenario;
        scenario.ubootText = UBOOT_VERSION_TEXT;
        scenario.source = SC_UPDATE_SOURCE_WLAN;
        scenario.dfAvail = freeKiB;
        return scenario;
    }

    BoardHarness h;
};

} // namespace

TEST_F(UpdateEndToEnd, UsbUpdateWithUbootChangeEndsOnTheNewSystem)
{
    h.package("2.0.0.0");
    BoardScenario scenario;
    // Starting from a different U-Boot text makes the final check on mtd's U-Boot label
    // meaningful: it can only match if the update wrote it.
    scenario.ubootText = board::OLD_UBOOT;
    scenario.clearResult = true;
    const BoardRun run = h.run(scenario);
    ASSERT_FALSE(run.stuck) << dump(run) << h.log();
    // Later lines index the boots directly, so the count must be fatal. The three are the first
    // stage from NAND, the second from the SD card, and the new system from NAND.
    ASSERT_EQ(run.boots.size(), 3u) << dump(run) << h.log();
    EXPECT_EQ(run.boots[0].verdict, "booted nand 1.0.0.0");
    EXPECT_EQ(updateMessages(run.boots[0]), (Messages{"(32,38) 2", "(32,20) 1", "(32,38) 3"})) << dump(run);
    EXPECT_EQ(run.boots[1].verdict, "booted sdcard 2.0.0.0");
    EXPECT_EQ(updateMessages(run.boots[1]), (Messages{"(32,20) 1", "(32,38) 4"})) << dump(run);
    EXPECT_EQ(run.boots[2].verdict, "booted nand 2.0.0.0");
    EXPECT_EQ(run.boots[2].version, "2.0.0.0");
    // The result, then cleared by (49,9).
    const Messages &last = run.boots[2].messages;
    // Guards the iterator arithmetic below, as end() - 2 needs two elements. Raw messages are used
    // here because updateMessages would remove the (32,39) pair.
    ASSERT_GE(last.size(), 2u) << dump(run);
    EXPECT_EQ(Messages(last.end() - 2, last.end()), (Messages{"(32,39) 1", "(32,39) 0"})) << dump(run);
    for (const std::string &mtd : {MTD_KERNEL, MTD_ROOTFS, MTD_DTB})
        EXPECT_EQ(imageLabel(h, mtd), "2.0.0.0") << mtd;
    EXPECT_EQ(imageLabel(h, MTD_UBOOT), UBOOT_VERSION_TEXT);
    EXPECT_EQ(envValue(h, UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_INACTIVE);
}

TEST_F(UpdateEndToEnd, UsbRollbackWhenTheKernelCannotBeWritten)
{
    h.package("2.0.0.0");
    BoardScenario scenario;
    scenario.ubootText = UBOOT_VERSION_TEXT;
    // The fault hits the kernel write of the second stage, so the SD card system has already
    // booted when the rollback, seen as (32,38) 5, begins.
    scenario.faults = {"nandwrite * 1 firmware/uImage"};
    const BoardRun run = h.run(scenario);
    ASSERT_FALSE(run.stuck) << dump(run) << h.log();
    ASSERT_EQ(run.boots.size(), 3u) << dump(run) << h.log();
    EXPECT_EQ(run.boots[1].verdict, "booted sdcard 2.0.0.0");
    EXPECT_EQ(updateMessages(run.boots[1]), (Messages{"(32,20) 1", "(32,38) 4", "(32,38) 5"})) << dump(run);
    EXPECT_EQ(run.boots[2].verdict, "booted nand 1.0.0.0");
    EXPECT_EQ(run.result(), 2) << dump(run);
    EXPECT_EQ(envValue(h, UBOOT_VAR_UPDATE_ERROR), "kernel");
    // Byte for byte the factory's images.
    const std::string r = h.root();
    // U-Boot is compared with its own version text, the other three with the old system's 1.0.0.0.
    for (const auto &[mtd, kind, label] : {std::tuple{MTD_UBOOT, "uboot", UBOOT_VERSION_TEXT},
                                           std::tuple{MTD_KERNEL, "kernel", std::string("1.0.0.0")},
                                           std::tuple{MTD_ROOTFS, "rootfs", std::string("1.0.0.0")},
                                           std::tuple{MTD_DTB, "dtb", std::string("1.0.0.0")}}) {
        std::string expected = board::makeImage(kind, label);
        // Erased NAND reads as 0xff, so the image is padded with it to the partition's size.
        // Comparing the full length also catches remains of a new image behind the end of the old
        // one.
        expected.resize(fs::file_size(r + mtd), '\xff');
        EXPECT_EQ(vyx::test::readFile(r + mtd), expected) << mtd;
    }
}

TEST_F(UpdateEndToEnd, WlanUpdateFromTheBuiltInServer)
{
    if (!SftpServer::available())
        GTEST_SKIP() << "the loopback update server needs real root";
    const BoardRun run = h.run(wlanUpdate("200000"));
    ASSERT_FALSE(run.stuck) << dump(run) << h.log();
    // The first message carries 1 for WLAN where the USB run has 2; at() throws if no boot was
    // recorded.
    EXPECT_EQ(updateMessages(run.boots.at(0)), (Messages{"(32,38) 1", "(32,20) 1", "(32,38) 3"})) << dump(run);
    EXPECT_EQ(run.boots.back().verdict, "booted nand 2.0.0.0");
    EXPECT_EQ(run.result(), 1) << dump(run);
}

TEST_F(UpdateEndToEnd, WlanRollbackForLackOfSpace)
{
    if (!SftpServer::available())
        GTEST_SKIP() << "the loopback update server needs real root";
    // With 1000 KiB free instead of the 200000 of the successful run, the backup cannot be
    // created.
    const BoardRun run = h.run(wlanUpdate("1000"));
    ASSERT_FALSE(run.stuck) << dump(run) << h.log();
    EXPECT_EQ(run.boots.back().verdict, "booted nand 1.0.0.0");
    EXPECT_EQ(run.result(), 2) << dump(run);
    EXPECT_EQ(envValue(h, UBOOT_VAR_UPDATE_ERROR), "create backup");
    // The rollback must come before NAND is touched: no recorded call may write or format it, so
    // the old system was never at risk.
    for (const std::string &call : run.cutPoints) {
        EXPECT_EQ(call.find("nandwrite"), std::string::npos) << call;
        EXPECT_EQ(call.find("ubiformat"), std::string::npos) << call;
    }
}
