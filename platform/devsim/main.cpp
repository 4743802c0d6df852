// vyx-devsim: the device services behind the broker, for the desktop run and
// the program tests.
//
//   vyx-devsim [--roles a,b,...] [--update] [--state N] [--control PATH]
//              [--event-log FILE] [--reboot-marker FILE]
//   vyx-devsim ctl [--control PATH] WORDS...
//
// Roles default to all but "update" (--update adds it). The control socket
// defaults to $VYX_DEVSIM_SOCKET, else the device path "/run/devsim.sock".
// ctl sends WORDS as one command line and prints the reply; it exits 0 on OK,
// 1 on ERR and 2 when no simulator answers.

#include "controlsocket.h"
#include "devsim.h"

#include "devicepath.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: vyx-devsim [--roles a,b,...] [--update] [--state N] [--control PATH]\n"
               "                  [--event-log FILE] [--reboot-marker FILE]\n"
               "       vyx-devsim ctl [--control PATH] WORDS...\n",
               stderr);
    return 2;
}

std::string defaultControlPath()
{
    const char *env = std::getenv("VYX_DEVSIM_SOCKET");
    return env && *env ? env : vyx::devicePath("/run/devsim.sock");
}

int fail(const QString &text)
{
    std::fprintf(stderr, "vyx-devsim: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::string control = defaultControlPath();
    const bool ctl = argc > 1 && std::strcmp(argv[1], "ctl") == 0;
    devsim::DevSimOptions options;
    bool update = false;
    int i = ctl ? 2 : 1;
    for (; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--control") == 0 && hasValue)
            control = argv[++i];
        else if (ctl)
            break;
        else if (std::strcmp(argv[i], "--update") == 0)
            update = true;
        else if (std::strcmp(argv[i], "--roles") == 0 && hasValue)
            options.roles = QString(argv[++i]).split(',', Qt::SkipEmptyParts);
        else if (std::strcmp(argv[i], "--state") == 0 && hasValue)
            options.startState = SC_SystemState_t(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--event-log") == 0 && hasValue)
            options.eventLogFile = argv[++i];
        else if (std::strcmp(argv[i], "--reboot-marker") == 0 && hasValue)
            options.rebootMarker = argv[++i];
        else
            return usage();
    }
    if (ctl) {
        if (i >= argc)
            return usage();
        std::string line = argv[i];
        while (++i < argc)
            line += std::string(" ") + argv[i];
        return devsim::ControlSocket::request(control, line);
    }

    QCoreApplication app(argc, argv);
    const QStringList known = devsim::DevSim::roleNames();
    for (const QString &role : options.roles) {
        if (!known.contains(role))
            return fail("unknown role " + role + " (roles: " + known.join(',') + ")");
    }
    if (update) {
        if (options.roles.isEmpty())
            options.roles = devsim::DevSim::defaultRoles();
        options.roles << "update";
    }
    devsim::DevSim sim(options);
    if (!sim.start())
        return fail(sim.error());
    devsim::ControlSocket socket([&sim](const QString &line) { return sim.command(line); });
    if (!socket.listen(control))
        return fail(socket.error());
    QObject::connect(&sim, &devsim::DevSim::finished, &app, [&](int code) {
        if (code != 0)
            fail(sim.error());
        app.exit(code);
    });
    return app.exec();
}
