#include "namespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vyx::test {

namespace {

bool writeFile(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

bool enterAsUser(int flags)
{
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

} // namespace

bool enterNamespaces(int flags, std::string *error)
{
    if (unshare(flags) == 0 || enterAsUser(flags))
        return true;
    *error = std::string("cannot make the namespaces, not even in a user namespace: ") + std::strerror(errno);
    return false;
}

} // namespace vyx::test
