#pragma once
// A server a test starts for its own run (broker, simulator, SMTP sink, NTP
// server): a QProcess whose child is killed when the test process dies. A
// test that crashes or is killed never runs its fixtures' destructors; a
// server left behind would keep CTest's output pipe open, so CTest would wait
// for its time-out instead of reporting the crash.

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace vyx::test {

class ServerProcess : public QProcess
{
protected:
    // In the child, between fork and exec. The signal follows the death of
    // the thread that started the process: start servers on the main thread.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

} // namespace vyx::test
