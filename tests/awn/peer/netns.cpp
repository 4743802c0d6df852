#include "netns.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace awntest {

namespace {

bool writeFile(const char *path, const char *text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
    close(fd);
    return ok;
}

// As an ordinary user a user namespace comes first, with the user mapped to
// root inside it (what `unshare -rn` does).
bool enterAsUser()
{
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    char map[64];
    std::snprintf(map, sizeof map, "0 %u 1", static_cast<unsigned>(uid));
    if (!writeFile("/proc/self/uid_map", map))
        return false;
    writeFile("/proc/self/setgroups", "deny");
    std::snprintf(map, sizeof map, "0 %u 1", static_cast<unsigned>(gid));
    return writeFile("/proc/self/gid_map", map);
}

bool loopbackUp()
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq ifr = {};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    close(fd);
    return ok;
}

} // namespace

bool enterPrivateNetwork(std::string *error)
{
    if (unshare(CLONE_NEWNET) != 0 && !enterAsUser()) {
        *error = std::string("cannot make a network namespace: ") + std::strerror(errno);
        return false;
    }
    if (!loopbackUp()) {
        *error = std::string("cannot bring loopback up: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace awntest
