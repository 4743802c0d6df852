#include "quitonsignals.h"

#include "csyslogger.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// The handler's end of the pair; a handler may only write to it.
int s_fds[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    if (::write(s_fds[1], &byte, 1) < 0) {
        // A full pair already holds a request to quit.
    }
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_fds) != 0) {
        CSysLogger::log("QuitOnSignals: no socket pair, SIGTERM and SIGINT keep their default");
        return;
    }
    m_notifier = new QSocketNotifier(s_fds[0], QSocketNotifier::Read, this);
    // By name: the overloads of the private signal cannot be told apart by pointer.
    connect(m_notifier, SIGNAL(activated(int)), this, SLOT(quit()));
    setHandler(onSignal);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    s_fds[0] = s_fds[1] = -1;
}

void QuitOnSignals::quit()
{
    char byte = 0;
    while (::read(s_fds[0], &byte, 1) > 0) {
    }
    CSysLogger::log("Signal %d: quitting", int(byte));
    QCoreApplication::quit();
}
