#include "statemachine.h"

#include "decoders.h"
#include "messageif.h"
#include "progressfile.h"
#include "updateconstants.h"
#include "wrenutils.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

std::atomic<bool> SU_StateMachine::m_InitDone{false};
std::atomic<bool> SU_StateMachine::m_FifoAllowed{true};
std::atomic<tag_SU_UpdaterState_t> SU_StateMachine::m_UpdaterState{SU_STATE_UNDEFINED};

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
        if (buffer[i] == UpdateConstants::PROGRESS_CLOSE[0])
            SU_StateMachine::m_FifoAllowed = false;
    }
}

} // namespace

int SU_StateMachine::init()
{
    m_InitDone = false;
    m_FifoAllowed = true;
    updateState(SU_STATE_INIT);
    SU_MessageIF::subscribeToInitDoneMsgs();
    return 0;
}

int SU_StateMachine::systemInitializationDone()
{
    d_syslog(6, "UpdateService: SystemInitializationDone\n");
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
    if (newState == SU_STATE_UPDATING && old != SU_STATE_UPDATING)
        m_FifoAllowed = ProgressFile::create();
    m_UpdaterState = newState;
}

int SU_StateMachine::processStateMachine()
{
    switch (m_UpdaterState.load()) {
    case SU_STATE_UNDEFINED:
        d_syslog(6, "UpdateService: Error, undefined system control state\n");
        return 3;
    case SU_STATE_INIT:
        if (m_InitDone) {
            SU_MessageIF::unSubscribeInitDoneMsgs();
            SU_MessageIF::subscribeToNormalOperationMsgs();
            d_syslog(6, "UpdateService: changing from init to active \n");
            updateState(SU_STATE_IDLE);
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
    const int fd = ProgressFile::take();
    if (fd < 0)
        return;
    char buffer[READ_SIZE];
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
