/*
 * Gives the test process its own namespaces through unshare, first directly and, if that is
 * refused, inside a new user namespace where the caller is mapped to root. enterPrivateNetwork
 * builds on this and then raises loopback, which starts out down in a new network namespace. The
 * change lasts for the rest of the process, since nothing here switches back.
 */
#include "namespaces.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vyx::test {

namespace {

bool writeFile(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel takes an id map in a single write, so a short write counts as failure and is not
    // continued.
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

bool enterAsUser(int flags)
{
    // Read before unshare: inside the new namespace the ids show as the overflow id until a map
    // exists. User 1000 gives "0 1000 1": id 0 inside is 1000 outside, for one id.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | flags) != 0)
        return false;
    if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"))
        return false;
    // An unprivileged map of the group needs setgroups denied first.
    writeFile("/proc/self/setgroups", "deny");
    return writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

bool loopbackUp()
{
    // The socket carries no traffic; it is just a handle for the interface ioctls.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq ifr = {};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first so that adding IFF_UP keeps the others.
    bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    close(fd);
    return ok;
}

} // namespace

bool isMachineRoot()
{
    if (geteuid() != 0)
        return false;
    // The first user namespace maps every id to itself.
    std::ifstream map("/proc/self/uid_map");
    // If the map cannot be opened, these start values remain and the answer is false. A map such
    // as "0 1000 1" fails on both outside and count.
    unsigned long inside = 1, outside = 1, count = 0;
    map >> inside >> outside >> count;
    return inside == 0 && outside == 0 && count == 4294967295UL;
}

bool enterNamespaces(int flags, std::string *error)
{
    if (unshare(flags) == 0 || enterAsUser(flags))
        return true;
    *error = std::string("cannot make the namespaces, not even in a user namespace: ") + std::strerror(errno);
    return false;
}

bool enterPrivateNetwork(std::string *error, int extraFlags)
{
    if (!enterNamespaces(CLONE_NEWNET | extraFlags, error))
        return false;
    if (!loopbackUp()) {
        *error = std::string("cannot bring loopback up: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool bindHostsFile(const std::string &hosts, std::string *error)
{
    // Private first, so the bind stays in this namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        *error = std::string("cannot bind the hosts file: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace vyx::test
