/*
 * Carries an update through its states, which the main loop and detached worker threads share
 * through atomics. init has to run before the first processStateMachine, which answers 3 in state
 * 0. From then on each step either waits, starts a pending second stage or reads the installer's
 * progress. A request passes from startUpdate to triggerUpdate and runRequest on a worker, which
 * checks, installs and reports the outcome. updateState ties the two sides together: it sends the
 * messages of a change, prepares the progress file and then publishes the state that the reading
 * step watches.
 */
#include "statemachine.h"

#include "check.h"
#include "decoders.h"
#include "messageif.h"
#include "progressfile.h"
#include "updateconstants.h"
#include "updater.h"
#include "versionif.h"
#include "wrenutils.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

std::atomic<bool> SU_StateMachine::m_InitDone{false};
// Cleared by a 'c' record or a failed ProgressFile::create, set again by init or the next
// successful create.
std::atomic<bool> SU_StateMachine::m_FifoAllowed{true};
std::atomic<tag_SU_UpdaterState_t> SU_StateMachine::m_UpdaterState{SU_STATE_UNDEFINED};
std::atomic<bool> SU_StateMachine::m_WorkerRunning{false};

namespace {

// Size of one read of the progress file.
constexpr size_t READ_SIZE = 10;
// Pause at the end of the progress file before the next read.
constexpr std::chrono::milliseconds END_OF_FILE_PAUSE{10};

// At most READ_SIZE bytes; 0 at end of file or on an error.
ssize_t readSome(int fd, char *buffer)
{
    ssize_t got;
    do {
        got = ::read(fd, buffer, READ_SIZE);
    } while (got < 0 && errno == EINTR);
    // A read error looks like end of file to the caller: during an update it is retried after the
    // pause, otherwise it ends the reading.
    return got > 0 ? got : 0;
}

// Sends the state of every record of one read up to a 'c', which ends the reading.
void handleRecords(const char *buffer, size_t size)
{
    const size_t count = refreshd::progressRecordsInRead(buffer, size);
    for (size_t i = 0; i < count; ++i) {
        const char text[2] = {buffer[i], '\0'};
        if (const uint32_t state = SU_StateMachine::checkUpdateState(text))
            SU_MessageIF::sendUpdateStateMsg(static_cast<tag_SC_UpdateState_t>(state));
        // Tested after the send, so a state belonging to the 'c' itself still goes out.
        if (buffer[i] == UpdateConstants::PROGRESS_CLOSE[0])
            SU_StateMachine::m_FifoAllowed = false;
    }
}

void sendError(uint32_t code)
{
    tag_SC_UpdateError_t error = static_cast<tag_SC_UpdateError_t>(code);
    SU_MessageIF::sendUpdateFailureMsg(&error);
}

// The request's server text up to its zero (at most 255 characters), or the
// built-in server when it is empty.
std::string serverOf(const tag_SC_Update_t &request)
{
    const size_t length = strnlen(request.server, sizeof request.server - 1);
    return length ? std::string(request.server, length) : UpdateConstants::SFTP_HOST;
}

// Carries out one request; the worker's body.
void runRequest(const tag_SC_Update_t &request)
{
    const auto source = static_cast<tag_SC_UpdateSource_t>(request.source);
    // Returning here leaves the state at 2 and sends nothing; the log line is the only trace.
    if (source != SC_UPDATE_SOURCE_USB && source != SC_UPDATE_SOURCE_WLAN) {
        d_syslog(6, "UpdateService: Update failed: unknown update source! \n");
        return;
    }
    const bool debug = request.debug != 0;
    tag_SC_SwVersion_t version{};
    SU_VersionIF::getSwVersion(&version);
    std::string server;
    if (source == SC_UPDATE_SOURCE_USB) {
        d_syslog(6, "UpdateService: update from usb\n");
        SU_MessageIF::sendUpdateStateMsg(SC_UPDATE_STATE_UNPACKING_USB);
    } else {
        d_syslog(6, "UpdateService: update from wlan\n");
        server = serverOf(request);
        SU_MessageIF::sendUpdateStateMsg(SC_UPDATE_STATE_UNPACKING_WLAN);
    }
    std::string directory;
    // The state is still 2 during this check, so a failure needs no step back to idle. Over WLAN a
    // code 1 goes out as 4, while 2 stays 2; over USB the code goes out unchanged.
    if (int code = SU_Updater::checkForUpdate(source, version, server, directory, debug)) {
        d_syslog(6, "UpdateService: Error: Update environment check failed assumptions!\n");
        // Every failed check over WLAN is a server or connection failure to the GUI.
        if (source == SC_UPDATE_SOURCE_WLAN && code != 2)
            code = 4;
        sendError(uint32_t(code));
        return;
    }
    // Has to come before triggerUpdate, which opens the progress file for appending: entering
    // state 3 replaces that file, and records written to the earlier one would be lost to the
    // reader.
    SU_StateMachine::updateState(SU_STATE_UPDATING);
    const int result = SU_Updater::triggerUpdate(source, version, server, directory, debug);
    if (result == 0) {
        SU_StateMachine::updateState(SU_STATE_REBOOT);
        return;
    }
    // Codes 2 and 4 pass through and an unrestored U-Boot has its own error; the rest become 1,
    // for example 9 from a failed installer or 3 from the USB check. The error goes out before the
    // change to idle announces the update as inactive.
    sendError(result == 2 || result == 4                 ? uint32_t(result)
              : result == SU_Updater::UBOOT_UNRESTORED ? uint32_t(SC_UPDATE_ERROR_UBOOT_UNRESTORED)
                                                       : 1u);
    SU_StateMachine::updateState(SU_STATE_IDLE);
}

} // namespace

int SU_StateMachine::init()
{
    // Reset before subscribing, because in debug mode the subscription itself counts
    // initialisation as done and a later reset would undo that.
    m_InitDone = false;
    m_FifoAllowed = true;
    updateState(SU_STATE_INIT);
    SU_MessageIF::subscribeToInitDoneMsgs();
    return 0;
}

int SU_StateMachine::systemInitializationDone()
{
    d_syslog(6, "UpdateService: SystemInitializationDone\n");
    // Just the flag is set here; the next step in state 1 acts on it.
    m_InitDone = true;
    return 0;
}

void SU_StateMachine::updateState(tag_SU_UpdaterState_t newState)
{
    d_syslog(6, "UpdateService: updateState: %d \n", int(newState));
    const tag_SU_UpdaterState_t old = m_UpdaterState;
    if ((old == SU_STATE_INIT || old == SU_STATE_IDLE) && newState == SU_STATE_UPDATING)
        SU_MessageIF::sendUpdateActiveMsg(true);
    else if (old == SU_STATE_UPDATING && newState == SU_STATE_IDLE)
        SU_MessageIF::sendUpdateActiveMsg(false);
    else if (newState == SU_STATE_REBOOT)
        SU_MessageIF::sendRebootDeviceMsg();
    // Entering 3 again while already in it must not replace the file, since the running update is
    // using it. If create fails the update still goes on, but without progress being read.
    if (newState == SU_STATE_UPDATING && old != SU_STATE_UPDATING)
        m_FifoAllowed = ProgressFile::create();
    m_UpdaterState = newState;
}

int SU_StateMachine::processStateMachine()
{
    SU_MessageIF::newLoopTurn();
    switch (m_UpdaterState.load()) {
    case SU_STATE_UNDEFINED:
        d_syslog(6, "UpdateService: Error, undefined system control state\n");
        return 3;
    case SU_STATE_INIT:
        if (m_InitDone) {
            SU_MessageIF::unSubscribeInitDoneMsgs();
            SU_MessageIF::subscribeToNormalOperationMsgs();
            if (SU_Check::checkUpdateState() == 1) {
                // Set before the thread starts, so the installer finds the fresh file. The resume
                // thread does not set m_WorkerRunning, so it is state 3 that keeps new requests
                // out.
                updateState(SU_STATE_UPDATING);
                std::thread(resumeUpdate, nullptr).detach();
            } else {
                d_syslog(6, "UpdateService: changing from init to active \n");
                updateState(SU_STATE_IDLE);
            }
        }
        break;
    case SU_STATE_UPDATING:
        readProgressFile();
        break;
    default:
        break;
    }
    return 0;
}

int SU_StateMachine::startUpdate(const tag_SC_Update_t *request)
{
    d_syslog(6, "UpdateService: starting update \n");
    bool idle = false;
    // The state is tested first so that a refusal outside state 2 does not claim the flag, which
    // no worker would then clear. The flag is needed as well because a worker stays in state 2
    // until its check has passed: a second request arriving then is refused by the flag alone.
    if (m_UpdaterState != SU_STATE_IDLE || !m_WorkerRunning.compare_exchange_strong(idle, true)) {
        d_syslog(6, "UpdateService: update request ignored, an update is running\n");
        return 0;
    }
    // The payload belongs to the broker's callback and is gone when the worker reads it.
    std::thread(triggerUpdate, request ? new tag_SC_Update_t(*request) : nullptr).detach();
    return 0;
}

void *SU_StateMachine::triggerUpdate(void *request)
{
    const std::unique_ptr<tag_SC_Update_t> owned(static_cast<tag_SC_Update_t *>(request));
    d_syslog(6, "UpdateService: triggerUpdate called\n");
    if (owned)
        runRequest(*owned);
    else
        d_syslog(6, "UpdateService: Update failed: missing udate parameter\n");
    d_syslog(6, "UpdateService: triggerUpdate closed\n");
    // Cleared here rather than in runRequest, so that its early returns and a null request release
    // the flag too.
    m_WorkerRunning = false;
    return nullptr;
}

void *SU_StateMachine::resumeUpdate(void *)
{
    d_syslog(6, "UpdateService: resumeUpdate called\n");
    // On 0 the state stays 3 and the progress file is read on; a failure requests a reboot instead
    // of going back to idle.
    if (SU_Updater::resumeUpdate() != 0) {
        d_syslog(6, "UpdateService: error from resumeUpdate\n");
        updateState(SU_STATE_REBOOT);
    }
    return nullptr;
}

uint32_t SU_StateMachine::checkUpdateState(const char *text)
{
    const uint32_t state = refreshd::progressState(text[0]);
    if (state == 0)
        d_syslog(6, "UpdateService: received unknown updateState: %s\n", text);
    return state;
}

void SU_StateMachine::readProgressFile()
{
    if (!m_FifoAllowed)
        return;
    // Taking the descriptor empties the slot, so later steps return at once until another update
    // creates a file.
    const int fd = ProgressFile::take();
    if (fd < 0)
        return;
    char buffer[READ_SIZE];
    // Holds the calling thread for as long as the update runs. Without a 'c', it ends at the first
    // empty read that began after the state had left 3.
    while (m_FifoAllowed) {
        // Taken before the read: after the state has left 3 the file is
        // still read to its end, so a record written just before counts.
        const bool updating = m_UpdaterState == SU_STATE_UPDATING;
        if (const ssize_t got = readSome(fd, buffer))
            handleRecords(buffer, size_t(got));
        else if (updating)
            std::this_thread::sleep_for(END_OF_FILE_PAUSE);
        else
            break;
    }
    ProgressFile::remove(fd);
}
