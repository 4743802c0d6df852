#pragma once
// A loopback update server for tests: Debian's sshd on 127.0.0.2, port 22,
// serving a folder as "/sftp" to the user "device" with the update server's
// password, sftp only, in a chroot. start() moves the whole test process into
// its own mount and network namespace first, so the server, the test user (a
// private copy of the password files), the running user's ~/.ssh (its home is
// redirected in that copy) and a hosts entry that gives the update server's
// built-in name this address exist only for this process and its children.
// It needs real root: sshd's privilege separation calls setgroups and its
// session switches to the test user in a chroot, which a user namespace
// refuses.

#include <string>

namespace vyx::test {

class SftpServer
{
public:
    SftpServer() = delete;

    static const std::string host;       // "127.0.0.2"
    static const std::string user;       // "device"
    static const std::string password;   // the update server's

    // True when the process runs as real root.
    static bool available();
    // Sets up the namespaces and starts sshd, with `hostName` resolving to
    // `host`. Throws std::runtime_error with sshd's log when it does not answer.
    static void start(const std::string &hostName);
    // Stops sshd, reaps its sessions and undoes the mounts, so that start()
    // can run again in the same process.
    static void stop();
    // The real folder served as "/sftp".
    static std::string folder();
    // What sshd logged.
    static std::string log();
};

} // namespace vyx::test
