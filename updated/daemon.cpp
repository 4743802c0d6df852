#include "daemon.h"

#include "messageif.h"
#include "quorix.h"
#include "statemachine.h"
#include "wrenutils.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int MAX_EVENTS = 10;
constexpr int WAIT_MS = 40;

// Debug mode when the last argument is "debug".
bool debugModeFromArguments(int argc, char **argv)
{
    if (argc < 2) {
        d_syslog(6, "... in normal mode\n");
        return false;
    }
    if (std::strcmp(argv[argc - 1], "debug") == 0) {
        d_syslog(6, "... in debug mode\n");
        return true;
    }
    d_syslog(6, "\nUpdateService: invalid command line parameter, continuing in normal mode\n");
    return false;
}

// The poll set over the broker descriptor; -1 when it could not be made.
int initPollDescriptor(int brokerFd)
{
    int pollFd = -1;
    if (brokerFd == 0) {
        d_syslog(6, "UpdateService: initPollDescriptor, error: all necessary file descriptors have to be initialized!\n");
    } else if ((pollFd = epoll_create1(EPOLL_CLOEXEC)) < 0) {
        d_syslog(6, "UpdateService: initializing polling filedescriptor failed!\n");
    } else {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = brokerFd;
        const int result = epoll_ctl(pollFd, EPOLL_CTL_ADD, brokerFd, &event);
        if (result == 0)
            return pollFd;
        d_syslog(6, "UpdateService: failed to add Quorix file descriptor to epoll. Error: %d.\n", result);
        ::close(pollFd);
        pollFd = -1;
    }
    d_syslog(6, "UpdateService: call to initPollDescriptor failed!\n");
    return pollFd;
}

// Handles what the broker sent. When it has gone the descriptor would stay
// readable for ever: it leaves the poll set, and the loop goes on stepping
// the state machine on the wait's time-out.
void serveBroker(int pollFd, int brokerFd)
{
    if (Quorix_HandleIncomingData() != 0)
        return;
    d_syslog(6, "UpdateService: Error, read 0 Bytes from Quorix port\n");
    epoll_ctl(pollFd, EPOLL_CTL_DEL, brokerFd, nullptr);
}

} // namespace

int runUpdateDaemon(int argc, char **argv)
{
    d_openlog("Updater");
    d_syslog(6, "UpdateService: starting ...");
    const bool debug = debugModeFromArguments(argc, argv);

    int brokerFd = -1;
    if (SU_MessageIF::init(&brokerFd, debug) != 0) {
        d_syslog(6, "UpdateService: initializing message interface failed!\n");
        d_syslog(6, "UpdateService: terminates normally\n");
        return 65535;
    }
    SU_StateMachine::init();
    const int pollFd = initPollDescriptor(brokerFd);

    epoll_event events[MAX_EVENTS];
    for (;;) {
        const int count = pollFd >= 0 ? epoll_wait(pollFd, events, MAX_EVENTS, WAIT_MS) : -1;
        if (count < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_MS));
        for (int i = 0; i < count; ++i) {
            // A hang-up or error is reported by the read as well.
            if (events[i].data.fd == brokerFd && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                serveBroker(pollFd, brokerFd);
        }
        SU_StateMachine::processStateMachine();
    }
}
