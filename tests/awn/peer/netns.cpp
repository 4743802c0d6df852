/*
 * Moves the process into a new network namespace and then brings up its loopback interface, which
 * starts out down there.
 */
#include "netns.h"

#include "namespaces.h"

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace awntest {

namespace {

bool loopbackUp()
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq ifr = {};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The present flags are read first so that IFF_UP is added to them instead of replacing them.
    bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    close(fd);
    return ok;
}

} // namespace

bool enterPrivateNetwork(std::string *error)
{
    if (!vyx::test::enterNamespaces(CLONE_NEWNET, error))
        return false;
    // `error` is written without a check, so it must not be null.
    if (!loopbackUp()) {
        *error = std::string("cannot bring loopback up: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace awntest
