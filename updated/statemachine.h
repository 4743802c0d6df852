#pragma once
// The update daemon's state, one step of it after every wait of the main
// loop, and the progress file through which the installer reports its course.

#include "msgcatalogue.h"

#include <atomic>
#include <cstdint>

typedef enum tag_SU_UpdaterState_t : uint32_t {
    SU_STATE_UNDEFINED = 0,
    SU_STATE_INIT = 1,        // waiting for the GUI's initialisation-done message
    SU_STATE_IDLE = 2,        // requests are served
    SU_STATE_UPDATING = 3,    // an update runs: the progress file is read
    SU_STATE_REBOOT = 4,      // reboot requested
} SU_UpdaterState_t;

class SU_StateMachine
{
public:
    SU_StateMachine() = delete;

    // State 1, then the initialisation subscriptions. Returns 0.
    static int init();
    // The GUI's initialisation-done message arrived (or debug mode). Returns 0.
    static int systemInitializationDone();

    // Takes an update request (its copy) and carries it out on a detached
    // worker thread. Only one update at a time: outside state 2, or while a
    // worker still runs, the request is ignored with a log line and nothing
    // is sent, since an error would end the running update's dialog. Returns 0.
    static int startUpdate(const tag_SC_Update_t *request);

    // Thread entries: one update request (a heap copy the thread owns), and
    // the second stage after a boot with it pending. Both return null.
    static void *triggerUpdate(void *request);
    static void *resumeUpdate(void *);

    // Moves to `newState` with its messages: (32,20) 1 from 1 or 2 into 3,
    // (32,20) 0 from 3 into 2, else (32,19) into 4. Entering 3 also opens a
    // fresh progress file for reading before the state is stored, so nothing
    // the installer writes after this returns is lost. Callable from any thread.
    static void updateState(tag_SU_UpdaterState_t newState);

    // One step of the main loop, which also ends the loop's turn for the
    // answers to (49,8) (SU_MessageIF::newLoopTurn). In state 3 it reads the progress file until
    // a 'c' record or until another thread changes the state. 3 in state 0,
    // else 0.
    static int processStateMachine();

    // The update state of the progress record `text` (its first letter); 0,
    // with a log line, for an unknown one.
    static uint32_t checkUpdateState(const char *text);

    static std::atomic<bool> m_InitDone;
    static std::atomic<bool> m_FifoAllowed;
    static std::atomic<tag_SU_UpdaterState_t> m_UpdaterState;
    // A triggerUpdate worker runs (from its acceptance until it ends).
    static std::atomic<bool> m_WorkerRunning;

private:
    static void readProgressFile();
};
