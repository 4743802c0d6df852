// Update requests and the resumed second stage through the daemon's state
// machine, in process over QuorixFake with a main loop on its own thread, on
// a board in a private root whose packages carry shell-script installers.
// A "boot" starts the daemon afresh on the board as it was left.
#include "devicepath.h"
#include "eventually.h"
#include "logcapture.h"
#include "messageif.h"
#include "quorixfake.h"
#include "statemachine.h"
#include "updateboard.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace UpdateConstants;
using namespace std::chrono_literals;
using board::PackageRecipe;
using refreshd::test::UpdateBoard;
using vyx::test::LogCapture;
using Messages = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const std::string PROGRESS = "\"$VYX_ROOT" + PROGRESS_FILE + "\"";

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = 30s)
{
    return refreshd::test::eventually(done, timeout);
}

// An installer's wait (at most about 30 s) until the test lets it go on.
const std::string WAIT_TO_GO_ON = "i=0\nwhile [ ! -e \"$VYX_ROOT/go-on\" ] && [ $i -lt 3000 ]; do sleep 0.01; "
                                  "i=$((i + 1)); done\n";

PackageRecipe withInstaller(const std::string &body)
{
    PackageRecipe recipe;
    recipe.installer = "#!/bin/sh\n" + body;
    return recipe;
}

class UpdateRun : public ::testing::Test
{
protected:
    ~UpdateRun() override { stopLoop(); }

    // Starts the daemon as after a boot: broker link, state machine, the
    // GUI's initialisation and a main loop stepping the state machine.
    void boot()
    {
        stopLoop();
        quorixfake::reset();
        LogCapture::clear();
        int fd = -1;
        ASSERT_EQ(SU_MessageIF::init(&fd, 0), 0);
        SU_StateMachine::init();
        quorixfake::injectMessage(APP_ID_GUI, MSG_ID_GUI_INIT_DONE, nullptr, 0);
        running = true;
        loop = std::thread([this] {
            while (running) {
                SU_StateMachine::processStateMachine();
                ++turns;
                std::this_thread::sleep_for(1ms);
            }
        });
        ASSERT_TRUE(waitFor([] { return SU_StateMachine::m_UpdaterState != SU_STATE_INIT; }));
    }

    void stopLoop()
    {
        if (!loop.joinable())
            return;
        running = false;
        SU_StateMachine::m_FifoAllowed = false; // ends a reading that waits for records
        loop.join();
    }

    void request(SC_UpdateSource_t source, bool debug) const
    {
        SC_Update_t update{};
        update.source = source;
        update.debug = debug ? 1 : 0;
        quorixfake::injectMessage(APP_ID_GUI, MSG_ID_GUI_START_UPDATE, &update, sizeof update);
    }

    // Waits until the request's worker has ended and the progress file is read
    // to its end: the reading, which goes on after the state has left 3, ends
    // within the loop's turn that began before.
    void awaitRequest() const
    {
        ASSERT_TRUE(waitFor([] {
            return !SU_StateMachine::m_WorkerRunning && SU_StateMachine::m_UpdaterState != SU_STATE_UPDATING;
        }));
        const int turn = turns;
        ASSERT_TRUE(waitFor([this, turn] { return turns >= turn + 2; }));
    }

    // The update messages sent so far, as "(32,<id>) <word>".
    static Messages messages()
    {
        Messages out;
        for (const quorixfake::SentMessage &m : quorixfake::sent()) {
            std::string text = "(32," + std::to_string(m.header.msgId) + ")";
            if (m.payload.size() == 4)
                text += " " + std::to_string(*reinterpret_cast<const uint32_t *>(m.payload.data()));
            if (m.header.msgId != MSG_ID_SC_SW_VERSION && m.header.msgId != MSG_ID_SC_HW_VERSION
                && m.header.msgId != MSG_ID_SC_DEVICE_ID)
                out.push_back(text);
        }
        return out;
    }

    static Messages without(Messages list, const std::string &message)
    {
        list.erase(std::remove(list.begin(), list.end(), message), list.end());
        return list;
    }

    // Lets an installer in WAIT_TO_GO_ON go on once the daemon has sent
    // `message`: what the reader sends then comes before the worker's end.
    void goOnAfter(const std::string &message)
    {
        EXPECT_TRUE(waitFor([&message] {
            const Messages sent = messages();
            return std::find(sent.begin(), sent.end(), message) != sent.end();
        })) << message;
        goOn();
    }

    void goOn() { board.root.write("/go-on", ""); }

    std::string resultAfterNandBoot()
    {
        board.setCmdline(refreshd::test::NAND_CMDLINE);
        boot();
        quorixfake::injectMessage(APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, nullptr, 0);
        return messages().back();
    }

    std::string file(const std::string &devicePath) const { return board.root.file(devicePath); }

    UpdateBoard board;
    std::thread loop;
    std::atomic<bool> running{false};
    std::atomic<int> turns{0};
};

} // namespace

// The daemon's "c" follows the installer's records, so a reader already past
// them still sees it.
TEST_F(UpdateRun, FailingInstallerEndsTheRequestWithGeneralError)
{
    board.usbPackage(withInstaller("printf a >>" + PROGRESS + "\n" + WAIT_TO_GO_ON + "exit 3\n"));
    boot();
    request(SC_UPDATE_SOURCE_USB, false);
    goOnAfter("(32,38) 3");
    awaitRequest();
    EXPECT_TRUE(LogCapture::contains("triggerUpdateMechanism(): error running installer from " + file(INSTALLER_PATH)
                                     + ": status: 3\n"));
    // The reader's state 6 (from the daemon's "c") and the worker's error race.
    EXPECT_EQ(without(messages(), "(32,38) 6"),
              (Messages{"(32,38) 2", "(32,20) 1", "(32,38) 3", "(32,35) 1", "(32,20) 0"}));
    EXPECT_EQ(messages().size(), 6u);
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), "inactive");
    EXPECT_EQ(board.sdUpdateEntries(), "");
}

// A U-Boot write that failed, and whose restore failed too, is told apart:
// the device must not be switched off. A restored one is a general failure.
TEST_F(UpdateRun, UnrestoredUbootIsReportedAsItsOwnError)
{
    const struct
    {
        const char *reason;
        int exitCode;
        std::string error;
    } cases[] = {
        {"update uboot restore failed", 7, "(32,35) 5"},
        {"update uboot", 7, "(32,35) 1"},
        {"update uboot restore failed", 9, "(32,35) 1"}, // an older update's reason
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.reason) + ", exit " + std::to_string(c.exitCode));
        board.usbPackage(withInstaller("fw_setenv updateError \"" + std::string(c.reason)
                                       + "\" && fw_setenv updateState inactive\nexit "
                                       + std::to_string(c.exitCode) + "\n"));
        boot();
        request(SC_UPDATE_SOURCE_USB, false);
        awaitRequest();
        EXPECT_EQ(without(messages(), "(32,38) 6"), (Messages{"(32,38) 2", "(32,20) 1", c.error, "(32,20) 0"}));
    }
}

TEST_F(UpdateRun, FirstStageRebootsAndAnInterruptedOneIsRolledBackAtTheNextBoot)
{
    board.usbPackage(
        withInstaller("printf a >>" + PROGRESS + "\nprintf c >>" + PROGRESS + "\n" + WAIT_TO_GO_ON + "exit 0\n"));
    boot();
    request(SC_UPDATE_SOURCE_USB, false);
    goOnAfter("(32,38) 6");
    awaitRequest();
    EXPECT_EQ(messages(), (Messages{"(32,38) 2", "(32,20) 1", "(32,38) 3", "(32,38) 6", "(32,19)"}));
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), "active");
    // Nothing switched to the SD card: the old system boots with "active" left.
    EXPECT_EQ(resultAfterNandBoot(), "(32,39) 2");
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), "inactive");
    EXPECT_TRUE(LogCapture::contains("checkUpdateState: interrupted update, rollback.\n"));
}

TEST_F(UpdateRun, PackageWithoutInstallerRollsBackKeepingTheEnvironment)
{
    board.root.write(MTD_UBOOT_ENV, std::string(16384, '\xff'));
    board.root.write(BACKUP_UBOOT_ENV, std::string(16384, 'o')); // an older update's
    board.usbPackage(PackageRecipe{});
    boot();
    board.tools.clearCalls();
    request(SC_UPDATE_SOURCE_USB, false);
    awaitRequest();
    EXPECT_TRUE(LogCapture::contains("triggerUpdateMechanism(): error, no updater found\n"));
    int reboots = 0;
    for (const std::string &call : board.tools.calls()) {
        EXPECT_EQ(call.find("flash_eraseall"), std::string::npos) << call;
        EXPECT_EQ(call.find("nandwrite"), std::string::npos) << call;
        reboots += call == "reboot -f";
    }
    EXPECT_EQ(reboots, 1);
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), "inactive");
    EXPECT_EQ(board.env(UBOOT_VAR_BOOT_FROM), "nand");
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_RESULT), "rollback");
    EXPECT_EQ(board.env(UBOOT_VAR_DEVICE_ID), "4711");
}

TEST_F(UpdateRun, DebugRequestRunsTheScriptOfAPackageWithoutInstaller)
{
    PackageRecipe recipe;
    recipe.script = "#!/bin/sh\ntouch \"$VYX_ROOT/script-ran\"\nexit 0\n";
    board.usbPackage(recipe);
    boot();
    request(SC_UPDATE_SOURCE_USB, true);
    awaitRequest();
    EXPECT_TRUE(fs::exists(file("/script-ran")));
    EXPECT_TRUE(LogCapture::contains("triggerUpdateMechanism(): fallback to default update script\n"));
    EXPECT_EQ(messages().back(), "(32,19)");
}

TEST_F(UpdateRun, SecondRequestWhileOneRunsIsIgnored)
{
    board.usbPackage(withInstaller("touch \"$VYX_ROOT/started\"\n" + WAIT_TO_GO_ON + "exit 0\n"));
    boot();
    request(SC_UPDATE_SOURCE_USB, false);
    ASSERT_TRUE(waitFor([this] { return fs::exists(file("/started")); }));
    request(SC_UPDATE_SOURCE_WLAN, false);
    const char *ignored = "UpdateService: update request ignored, an update is running\n";
    EXPECT_TRUE(waitFor([ignored] { return LogCapture::contains(ignored); }));
    goOn();
    awaitRequest();
    EXPECT_EQ(LogCapture::count(ignored), 1);
    EXPECT_EQ(messages(), (Messages{"(32,38) 2", "(32,20) 1", "(32,19)"}));
}

// An installer killed after it had handed over to the SD card: the next boot
// must find the SD card's root and resume, then finish into NAND.
TEST_F(UpdateRun, FailedInstallerAfterHandOverLeavesTheSecondStageDue)
{
    board.usbPackage(withInstaller(
        "case \"$(fw_printenv updateState)\" in\n"
        "*updStepSdcard)\n"
        "  printf s >>" + PROGRESS + "\n"
        "  fw_setenv updateState updStepNand && fw_setenv bootFrom nand\n"
        "  printf c >>" + PROGRESS + "\n"
        "  sleep 0.1\n"
        "  reboot -f\n"
        "  exit 0;;\n"
        "esac\n"
        "mkdir -p \"$VYX_ROOT" + MOUNT_SDUPDATE + "/etc\"\n"
        "echo 2.0.0.0 >\"$VYX_ROOT" + MOUNT_SDUPDATE + "/etc/vyx-version.txt\"\n"
        "fw_setenv updateState updStepSdcard && fw_setenv bootFrom mmc\n"
        "exit 1\n"));
    boot();
    request(SC_UPDATE_SOURCE_USB, false);
    awaitRequest();
    EXPECT_EQ(without(messages(), "(32,38) 6"), (Messages{"(32,38) 2", "(32,20) 1", "(32,35) 1", "(32,20) 0"}));
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), "updStepSdcard");
    EXPECT_EQ(board.env(UBOOT_VAR_BOOT_FROM), "mmc");
    EXPECT_EQ(board.sdUpdateEntries(), "etc");
    EXPECT_EQ(vyx::test::readFile(file(SD_PART_UPDATE + "/etc/vyx-version.txt")), "2.0.0.0\n");

    board.setCmdline(refreshd::test::SDCARD_CMDLINE);
    boot();
    ASSERT_TRUE(waitFor([this] { return messages().size() >= 3; }));
    EXPECT_EQ(messages(), (Messages{"(32,20) 1", "(32,38) 4", "(32,38) 6"}));
    EXPECT_TRUE(LogCapture::contains("resumeUpdate(): executing deployer from update package ...\n"));
    ASSERT_TRUE(waitFor([this] { return board.tools.calls().back() == "reboot -f"; }));
    std::this_thread::sleep_for(50ms); // the resume thread returns from the installer
    EXPECT_EQ(resultAfterNandBoot(), "(32,39) 1");
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_STATE), "inactive");
}

TEST_F(UpdateRun, ResumeWithoutInstallerRestoresTheSavedEnvironment)
{
    const std::string root = board.root.path();
    board.root.write(MTD_UBOOT_ENV, std::string(16384, '\xff'));
    board.root.write(BACKUP_UBOOT_ENV, std::string(16384, 'e'));
    board.tools.makeEnvironment({"updateState=updStepSdcard", "bootFrom=mmc"});
    board.setCmdline(refreshd::test::SDCARD_CMDLINE);
    board.tools.clearCalls();
    board.tools.failCall("nandwrite", 1, 1);
    boot();
    ASSERT_TRUE(waitFor([] { return SU_StateMachine::m_UpdaterState == SU_STATE_REBOOT; }));
    const std::string erase = "flash_eraseall " + root + MTD_UBOOT_ENV;
    const std::string write = "nandwrite " + root + MTD_UBOOT_ENV + " " + root + BACKUP_UBOOT_ENV;
    Messages flash;
    for (const std::string &call : board.tools.calls())
        if (call.rfind("flash_eraseall", 0) == 0 || call.rfind("nandwrite", 0) == 0 || call == "reboot -f")
            flash.push_back(call);
    EXPECT_EQ(flash, (Messages{erase, write, erase, write, "reboot -f"}));
    EXPECT_TRUE(LogCapture::contains("resumeUpdate(): error, deployer inside update package (path: \""
                                     + file(INSTALLER_PATH) + "\" does not exist or is not an executable\n"));
    EXPECT_EQ(board.env(UBOOT_VAR_BOOT_FROM), "nand");
    EXPECT_EQ(board.env(UBOOT_VAR_UPDATE_RESULT), "rollback");
    EXPECT_EQ(messages(), (Messages{"(32,20) 1", "(32,19)"}));
}
