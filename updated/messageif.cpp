/*
 * Links the daemon to the message broker: incoming messages become calls to the state machine and
 * the version store, and states, results and versions go out as messages. init connects and loads
 * the versions, and the subscribe methods then ask for the message pairs. messageCallback drops
 * what arrives until the GUI's init-done message, then decodes each message and passes it to the
 * handler for its application. The static members hold the versions to be sent, and a cached
 * update result lasts until newLoopTurn, which has to run once in each turn of the main loop.
 */
#include "messageif.h"

#include "decoders.h"
#include "hostops.h"
#include "quorix.h"
#include "statemachine.h"
#include "updateconstants.h"
#include "versionif.h"
#include "wrenutils.h"

#include <unistd.h>

#include <atomic>

// The gate in messageCallback: while it is false, messages other than the GUI's init-done are
// discarded. Debug mode opens it without that message.
bool SU_MessageIF::g_InitDone = false;
bool SU_MessageIF::g_DebugMode = false;
// This and the two versions below are what sendSystemVersionsMsg sends. They are loaded in init,
// and a received device id or hardware version replaces its copy only once it has been stored.
tag_SC_DeviceID_t SU_MessageIF::g_DeviceId{};
tag_SC_SwVersion_t SU_MessageIF::g_SwVersion{};
tag_SC_HwVersion_t SU_MessageIF::g_HwVersion{};

namespace {

// The answer to (49,8) read in this turn of the main loop; -1 until the
// first request of the turn. A flood of requests must not read the
// environment once each, or the loop would not get to its state step.
std::atomic<int> s_turnResult{-1};

// Retries after the first attempt: at most 11 connection attempts, with 10 pauses of 100
// microseconds, about 1 ms of waiting in all.
constexpr int CONNECT_RETRIES = 10;
constexpr useconds_t CONNECT_PAUSE_US = 100;

constexpr uint32_t initDoneTable[][2] = {{APP_ID_GUI, MSG_ID_GUI_INIT_DONE}};
// The normal-operation pairs; (32,17) last, as the GUI's hardware-version
// dialog sends it to the daemon too.
constexpr uint32_t normalOperationTable[][2] = {
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_START_UPDATE},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS},
    {APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT},
    {APP_ID_GUI, MSG_ID_GUI_CLEAR_UPDATE_RESULT},
    {APP_ID_GUI, MSG_ID_GUI_START_UPDATE},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DEVICE_ID},
    {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_HW_VERSION},
};
// Counted from the table, now 7, so that a new row reaches both subscription requests without
// further changes.
constexpr uint32_t NORMAL_OPERATION_PAIRS = sizeof normalOperationTable / sizeof normalOperationTable[0];

// The request of subscribeToInitDoneMsgs: the initialisation pair, then the
// normal-operation pairs.
struct InitDoneRequest
{
    // One row for init-done and 7 for normal operation, 8 in all.
    uint32_t pairs[1 + NORMAL_OPERATION_PAIRS][2];

    // Runs at compile time and copies both tables into one block, as the broker call takes a
    // single array. Building it from the tables keeps the two requests from drifting apart.
    constexpr InitDoneRequest() : pairs{}
    {
        pairs[0][0] = initDoneTable[0][0];
        pairs[0][1] = initDoneTable[0][1];
        for (uint32_t i = 0; i < NORMAL_OPERATION_PAIRS; ++i) {
            pairs[1 + i][0] = normalOperationTable[i][0];
            pairs[1 + i][1] = normalOperationTable[i][1];
        }
    }
};
constexpr InitDoneRequest initDoneRequest;

// The payload size is fixed here and send takes no length of its own, so the object passed to send
// must have the type whose size its template names.
constexpr sMsgHeader_t messageTemplate(uint32_t msgId, uint32_t payloadSize)
{
    return sMsgHeader_t{QUORIX_SYNC_WORD, APP_ID_SYSTEM_CONTROL, msgId, QUORIX_SENDER_UPDATER, payloadSize, 0, 0};
}

constexpr sMsgHeader_t rebootTemplate = messageTemplate(MSG_ID_SC_REBOOT_DEVICE, 0);
constexpr sMsgHeader_t updateActiveTemplate = messageTemplate(MSG_ID_SC_UPDATE_ACTIVE, sizeof(uint32_t));
constexpr sMsgHeader_t updateStateTemplate = messageTemplate(MSG_ID_SC_UPDATE_STATE, sizeof(SC_UpdateState_t));
constexpr sMsgHeader_t updateResultTemplate = messageTemplate(MSG_ID_SC_UPDATE_RESULT, sizeof(SC_UpdateResult_t));
constexpr sMsgHeader_t updateErrorTemplate = messageTemplate(MSG_ID_SC_UPDATE_ERROR, sizeof(SC_UpdateError_t));
constexpr sMsgHeader_t deviceIdTemplate = messageTemplate(MSG_ID_SC_DEVICE_ID, sizeof(SC_DeviceID_t));
constexpr sMsgHeader_t swVersionTemplate = messageTemplate(MSG_ID_SC_SW_VERSION, sizeof(SC_SwVersion_t));
constexpr sMsgHeader_t hwVersionTemplate = messageTemplate(MSG_ID_SC_HW_VERSION, sizeof(SC_HwVersion_t));

// Sends a copy of `header` with `payload`; the library's answer is not examined.
void send(const sMsgHeader_t &header, const void *payload)
{
    // The library takes a pointer to a header it may change, and the templates are constants.
    sMsgHeader_t copy = header;
    Quorix_SendMsg(&copy, payload);
}

void logStray(uint32_t appId, uint32_t msgId)
{
    d_syslog(6, "UpdateService_MessageIF: MsgCallback, stray message id %u received from app %u.\n", msgId, appId);
}

void startUpdate(const tag_SC_Update_t &request)
{
    // A refused start is logged and nothing is sent back from here.
    if (SU_StateMachine::startUpdate(&request) != 0)
        d_syslog(6, "Updater_MessageIF: Starting update failed!\n");
}

void handleSystemControlMsg(uint32_t msgId, refreshd::ReceivedRecord &record)
{
    switch (msgId) {
    case MSG_ID_SC_REQUEST_VERSION_NUMBERS:
        d_syslog(6, "UpdateService_MessageIF: MSG_ID_SC_REQUEST_VERSION_NUMBERS");
        SU_MessageIF::sendSystemVersionsMsg();
        break;
    case MSG_ID_SC_SET_HW_VERSION:
        // The setter answers 0 for success. Updating the copy only then keeps a version that could
        // not be stored from being sent out as the current one.
        if (SU_VersionIF::setHwVersion(&record.hwVersion) == 0)
            SU_MessageIF::g_HwVersion = record.hwVersion;
        break;
    case MSG_ID_SC_SET_DEVICE_ID:
        if (SU_VersionIF::setDeviceID(&record.deviceId) == 0)
            SU_MessageIF::g_DeviceId = record.deviceId;
        break;
    case MSG_ID_SC_START_UPDATE:
        startUpdate(record.update);
        break;
    default:
        logStray(APP_ID_SYSTEM_CONTROL, msgId);
    }
}

void handleGuiMsg(uint32_t msgId, const refreshd::ReceivedRecord &record)
{
    switch (msgId) {
    case MSG_ID_GUI_CLEAR_UPDATE_RESULT:
        d_syslog(6, "UpdateService_MessageIF: Clear Update Result received.\n");
        // After a successful clear the answer is known without reading the environment. After a
        // failed one, -1 makes the next request read it again.
        s_turnResult = SU_MessageIF::clearUpdateResult() ? int(SC_UPDATE_RESULT_NONE) : -1;
        break;
    case MSG_ID_GUI_REQUEST_UPDATE_RESULT:
        d_syslog(6, "UpdateService_MessageIF: Update Result request received.\n");
        // The first request of a turn reads the environment; later ones in that turn are answered
        // from the cached value.
        if (s_turnResult < 0)
            s_turnResult = int(SU_MessageIF::getUpdateResultFromUboot());
        SU_MessageIF::sendUpdateResultMsg(tag_SC_UpdateResult_t(s_turnResult.load()));
        break;
    case MSG_ID_GUI_START_UPDATE:
        d_syslog(6, "UpdateService_MessageIF: MSG_ID_GUI_START_UPDATE");
        startUpdate(record.update);
        break;
    default:
        logStray(APP_ID_GUI, msgId);
    }
}

} // namespace

int SU_MessageIF::init(int *brokerFd, unsigned char debugMode)
{
    d_syslog(6, "UpdateService_MessageIF: init()\n");
    g_DebugMode = debugMode != 0;
    // Reset before connecting, because the connect call hands over the callback that uses these
    // values.
    g_InitDone = false;
    s_turnResult = -1;
    int result = 0;
    *brokerFd = Quorix_ConnectToQuorix(messageCallback, messageStatusCallback);
    for (int retry = 0; *brokerFd < 0 && retry < CONNECT_RETRIES; ++retry) {
        usleep(CONNECT_PAUSE_US);
        *brokerFd = Quorix_ConnectToQuorix(messageCallback, messageStatusCallback);
    }
    if (*brokerFd < 0) {
        d_syslog(6, "UpdateService: Cannot connect to message broker (abort).\n");
        result = 1;
    }
    g_DeviceId = tag_SC_DeviceID_t{};
    g_SwVersion = tag_SC_SwVersion_t{};
    g_HwVersion = tag_SC_HwVersion_t{};
    // The versions are loaded even when the connection failed; the returned 1 tells of the
    // connection alone.
    SU_VersionIF::getSwVersion(&g_SwVersion);
    SU_VersionIF::getHwVersion(&g_HwVersion);
    SU_VersionIF::getDeviceID(&g_DeviceId);
    return result;
}

void SU_MessageIF::messageCallback(sMsgHeader_t *header, void *payload)
{
    d_syslog(6, "UpdateService: AppID: = %u, MessageID = %u.\n", header->appId, header->msgId);
    if (!g_InitDone) {
        // The message that opens the gate goes no further than this block, and those dropped
        // before it are not kept for later. A second init-done would pass the gate and be logged
        // by handleGuiMsg as stray.
        if (header->appId == APP_ID_GUI && header->msgId == MSG_ID_GUI_INIT_DONE) {
            g_InitDone = true;
            SU_StateMachine::systemInitializationDone();
        }
        return;
    }
    // Left unset on purpose of the union: decodeRecord fills it just for pairs listed in its
    // record table. A handler may therefore read only the member that belongs to its pair, and a
    // new message with a payload needs a row in that table first.
    refreshd::ReceivedRecord record;
    if (!refreshd::decodeRecord(*header, payload, record)) {
        d_syslog(6, "UpdateService_MessageIF: dropped short message AppID %u MsgID %u: %u bytes\n", header->appId,
                 header->msgId, header->payloadSize);
        return;
    }
    switch (header->appId) {
    case APP_ID_SYSTEM_CONTROL:
        handleSystemControlMsg(header->msgId, record);
        break;
    case APP_ID_GUI:
        handleGuiMsg(header->msgId, record);
        break;
    default:
        logStray(header->appId, header->msgId);
    }
}

void SU_MessageIF::messageStatusCallback(unsigned transactionId, unsigned failedCount)
{
    // Delivery reports are logged and have no other effect; nothing is sent again.
    d_syslog(6, "UpdateService: i_TransactionID = %u, i_FaildCount = %u.\n", transactionId, failedCount);
}

int SU_MessageIF::subscribeToInitDoneMsgs()
{
    // Debug mode does not wait for the GUI: the gate opens at once and the state machine is told
    // from within this call, before it returns. No subscription is made on this path.
    if (g_DebugMode) {
        g_InitDone = true;
        SU_StateMachine::systemInitializationDone();
        return 0;
    }
    // The library answers 0 for failure, the reverse of this class, where 0 is success. The
    // request already includes the normal-operation pairs, but their messages are dropped until
    // the gate opens.
    if (Quorix_SubscribeToMsgIds(sizeof initDoneRequest.pairs / sizeof initDoneRequest.pairs[0],
                                 initDoneRequest.pairs) == 0) {
        d_syslog(6, "UpdateService: subscription of initDone messages failed.\n");
        return 2;
    }
    return 0;
}

int SU_MessageIF::unSubscribeInitDoneMsgs()
{
    // A failure is logged and not reported, since a further init-done message does no more than
    // add a stray line to the log.
    if (Quorix_Unsubscribe(1, initDoneTable) == 0)
        d_syslog(6, "UpdateService: Unsubscription of initDone messages failed.\n");
    return 0;
}

int SU_MessageIF::subscribeToNormalOperationMsgs()
{
    // Turns the library's 0 for failure into this class's 2.
    return Quorix_SubscribeToMsgIds(NORMAL_OPERATION_PAIRS, normalOperationTable) == 0 ? 2 : 0;
}

int SU_MessageIF::sendRebootDeviceMsg()
{
    send(rebootTemplate, nullptr);
    return 0;
}

int SU_MessageIF::sendUpdateActiveMsg(bool active)
{
    // Widened to four bytes because the template announces a uint32_t; the address of the bool
    // would offer fewer bytes than the header promises.
    const uint32_t value = active ? 1 : 0;
    send(updateActiveTemplate, &value);
    return 0;
}

int SU_MessageIF::sendUpdateStateMsg(tag_SC_UpdateState_t state)
{
    send(updateStateTemplate, &state);
    d_syslog(6, "UpdateService_MessageIF: New state send to GUI.\n");
    return 0;
}

int SU_MessageIF::sendUpdateResultMsg(tag_SC_UpdateResult_t result)
{
    send(updateResultTemplate, &result);
    d_syslog(6, "UpdateService_MessageIF: Update Result send to GUI: %d\n", int(result));
    return 0;
}

int SU_MessageIF::sendSystemVersionsMsg()
{
    // Three separate messages, sent from the copies in memory, so a request costs no read of the
    // stored versions.
    send(deviceIdTemplate, &g_DeviceId);
    send(swVersionTemplate, &g_SwVersion);
    send(hwVersionTemplate, &g_HwVersion);
    d_syslog(6, "UpdateService_MessageIF: System version info send to GUI.\n");
    return 0;
}

int SU_MessageIF::sendUpdateFailureMsg(tag_SC_UpdateError_t *error)
{
    // The bytes are taken straight from the caller's record, which must be filled in before the
    // call.
    send(updateErrorTemplate, error);
    d_syslog(6, "UpdateService_MessageIF: Update failure to GUI.\n");
    return 0;
}

tag_SC_UpdateResult_t SU_MessageIF::getUpdateResultFromString(std::string text)
{
    // The comparison is exact, including case. An empty or unknown text counts as no result.
    if (text == UpdateConstants::UPDATE_RESULT_SUCCESS)
        return SC_UPDATE_RESULT_SUCCESS;
    if (text == UpdateConstants::UPDATE_RESULT_ROLLBACK)
        return SC_UPDATE_RESULT_ROLLBACK;
    return SC_UPDATE_RESULT_NONE;
}

tag_SC_UpdateResult_t SU_MessageIF::getUpdateResultFromUboot()
{
    d_syslog(6, "Updater: MessageIF_getUpdateResultFromUboot called.\n");
    std::string value;
    // A variable that cannot be read gives the same answer as one without a known result, so the
    // GUI cannot tell the two apart; the log can.
    if (!getUbootEnvironmentVariable(UpdateConstants::UBOOT_VAR_UPDATE_RESULT, value)) {
        d_syslog(6, "UpdateService: warning, unable to get update result\n");
        return SC_UPDATE_RESULT_NONE;
    }
    return getUpdateResultFromString(value);
}

bool SU_MessageIF::clearUpdateResult()
{
    d_syslog(6, "UpdateService: ClearUpdateResult called.\n");
    // Returns whether the variable was reset, on which handleGuiMsg decides what to cache.
    if (resetUbootEnvironmentVariable(UpdateConstants::UBOOT_VAR_UPDATE_RESULT))
        return true;
    d_syslog(6, "UpdateService: ClearUpdateResult: unable to clear updateResult\n");
    return false;
}

void SU_MessageIF::newLoopTurn()
{
    // Forgets the cached answer. Without this call a result written elsewhere, as
    // SU_Check::checkUpdateState does straight into the environment, would stay hidden behind the
    // old value.
    s_turnResult = -1;
}
