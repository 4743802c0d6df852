#pragma once
// The update daemon's side of the message broker: connection, subscriptions,
// the message callback and every message the daemon sends (sender word 1).
// The send operations may be called from any thread: libQuorix serialises
// its senders itself.

#include "msgcatalogue.h"
#include "msgheader.h"

#include <string>

class SU_MessageIF
{
public:
    SU_MessageIF() = delete;

    // Connects to the broker (11 attempts) and reads the versions in every
    // case. 0 connected (*brokerFd is the descriptor), 1 no connection.
    static int init(int *brokerFd, unsigned char debugMode);

    // The callbacks given to libQuorix; both run on the main thread.
    static void messageCallback(sMsgHeader_t *header, void *payload);
    static void messageStatusCallback(unsigned transactionId, unsigned failedCount);

    // 0 subscribed, 2 refused. Outside debug mode the one request holds the
    // initialisation pair first and then the normal-operation pairs, so that
    // what the GUI sends right after its initialisation message is routed
    // here; in debug mode nothing is subscribed and initialisation counts as done.
    static int subscribeToInitDoneMsgs();
    // Always 0; a refusal is logged.
    static int unSubscribeInitDoneMsgs();
    static int subscribeToNormalOperationMsgs();

    // Each sends its message and returns 0 whatever the library answers.
    static int sendRebootDeviceMsg();
    static int sendUpdateActiveMsg(bool active);
    static int sendUpdateStateMsg(tag_SC_UpdateState_t state);
    static int sendUpdateResultMsg(tag_SC_UpdateResult_t result);
    static int sendSystemVersionsMsg();
    static int sendUpdateFailureMsg(tag_SC_UpdateError_t *error);

    // "success" 1, "rollback" 2, anything else 0 (case-sensitive).
    static tag_SC_UpdateResult_t getUpdateResultFromString(std::string text);
    // The result kept in the U-Boot variable updateResult; 0 when unreadable.
    static tag_SC_UpdateResult_t getUpdateResultFromUboot();
    // Deletes the U-Boot variable updateResult; false (logged) when that failed.
    static bool clearUpdateResult();
    // Starts a turn of the main loop: the turn's first (49,8) reads
    // updateResult from the environment, the others get the same answer.
    static void newLoopTurn();

    static bool g_InitDone;
    static bool g_DebugMode;
    static tag_SC_DeviceID_t g_DeviceId;
    static tag_SC_SwVersion_t g_SwVersion;
    static tag_SC_HwVersion_t g_HwVersion;
};
