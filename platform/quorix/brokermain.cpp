// quorix-broker: the message broker stand-in that the GUI program, the update
// daemon and the device simulator connect to.
//
//   quorix-broker [--socket PATH] [--trace]
//
// The socket defaults to $QUORIX_SOCKET, else the device path
// "/run/quorix.sock". SIGINT and SIGTERM end it and remove the socket.

#include "broker.h"
#include "quorixwire.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <syslog.h>

namespace {

quorix::Broker *g_broker = nullptr;

void onSignal(int)
{
    g_broker->stop();
}

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s [--socket PATH] [--trace]\n", program);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    quorix::BrokerOptions options;
    options.socketPath = quorix::socketPath();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0)
            options.trace = true;
        else if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc)
            options.socketPath = argv[++i];
        else
            return usage(argv[0]);
    }
    openlog("quorix-broker", LOG_PERROR | LOG_PID, LOG_USER);
    quorix::Broker broker(options);
    if (!broker.listen()) {
        syslog(LOG_ERR, "%s", broker.error().c_str());
        return 1;
    }
    g_broker = &broker;
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    broker.run();
    return 0;
}
