#include "sftpserver.h"

#include "namespaces.h"
#include "temproot.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace vyx::test {

const std::string SftpServer::host = "127.0.0.2";
const std::string SftpServer::user = "device";
const std::string SftpServer::password = "VQX#Panel_access+57";

namespace {

const std::string serverRoot = "/run/vyx-sftp"; // chroot of the test user, inside the private /run

std::string work;
pid_t server = -1;
// What this process mounted in its namespace, undone by stop(): nothing may
// stay mounted over a file whose bound copy is deleted.
std::vector<std::string> mounted;

void require(bool ok, const std::string &what)
{
    if (!ok)
        throw std::runtime_error("sftp server: " + what + ": " + std::strerror(errno));
}

void writeText(const std::string &path, const std::string &text, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), mode);
}

// Binds a private copy of `file`, changed by `edit`, over the real one.
void overlay(const std::string &file, mode_t mode, const std::function<std::string(const std::string &)> &edit)
{
    const std::string copy = work + "/" + fs::path(file).filename().string();
    writeText(copy, edit(readFile(file)), mode);
    require(mount(copy.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0, "bind " + file);
    mounted.push_back(file);
}

bool serverAnswers()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(22);
    inet_pton(AF_INET, SftpServer::host.c_str(), &address.sin_addr);
    const bool ok = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

void privateUsers()
{
    const std::string home = getpwuid(getuid())->pw_dir;
    const std::string self = getpwuid(getuid())->pw_name;
    overlay("/etc/passwd", 0644, [&](const std::string &text) {
        std::istringstream in(text);
        std::string out;
        for (std::string line; std::getline(in, line);) {
            // The running user's home moves, so ssh keeps known_hosts here.
            if (line.rfind(self + ":", 0) == 0)
                line.replace(line.find(":" + home + ":"), home.size() + 2, ":" + work + "/home:");
            out += line + "\n";
        }
        return out + SftpServer::user + ":x:4711:4711::" + serverRoot + ":/bin/sh\n";
    });
    overlay("/etc/group", 0644, [](const std::string &text) { return text + SftpServer::user + ":x:4711:\n"; });
    const std::string hash = crypt(SftpServer::password.c_str(), "$6$vyxsftptest$");
    overlay("/etc/shadow", 0640,
            [&](const std::string &text) { return text + SftpServer::user + ":" + hash + ":19000:0:99999:7:::\n"; });
}

} // namespace

bool SftpServer::available()
{
    return isMachineRoot();
}

void SftpServer::start(const std::string &hostName)
{
    require(unshare(CLONE_NEWNS | CLONE_NEWNET) == 0, "unshare (needs root)");
    // sshd's session processes outlive the listener by a moment: adopt them
    // so that they are reaped here.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    require(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0, "private mounts");
    require(std::system("ip link set lo up") == 0, "loopback up");
    // A private /run: sshd's privilege separation folder and a root-owned
    // serverRoot for the served files, neither touching the machine's.
    require(mount("vyx-run", "/run", "tmpfs", 0, "mode=0755") == 0, "private /run");
    mounted.push_back("/run");
    // Explicit modes: sshd refuses a chroot that others can write, and the
    // test user must read the served files whatever the umask is.
    for (const std::string &dir : {std::string("/run/sshd"), serverRoot, serverRoot + "/sftp"}) {
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms(0755));
    }

    char tmpl[] = "/tmp/vyx-sftp-XXXXXX";
    require(mkdtemp(tmpl) != nullptr, "work folder");
    work = tmpl;
    fs::create_directories(work + "/home");
    require(std::system(("ssh-keygen -q -t ed25519 -N '' -f " + work + "/hostkey").c_str()) == 0, "host key");
    privateUsers();
    overlay("/etc/hosts", 0644, [&](const std::string &text) { return text + host + " " + hostName + "\n"; });

    writeText(work + "/sshd_config",
              "Port 22\nListenAddress " + host + "\nHostKey " + work + "/hostkey\nPidFile none\n"
              "UsePAM no\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
              "PermitRootLogin no\nAllowUsers " + user + "\nStrictModes no\nAuthorizedKeysFile none\n"
              "ChrootDirectory " + serverRoot + "\nForceCommand internal-sftp\nSubsystem sftp internal-sftp\n",
              0600);
    server = fork();
    require(server >= 0, "fork");
    if (server == 0) {
        const int logFd = open((work + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(logFd, 2);
        execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", (work + "/sshd_config").c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 200 && !serverAnswers(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!serverAnswers())
        throw std::runtime_error("sshd does not answer:\n" + log());
}

void SftpServer::stop()
{
    if (server > 0) {
        kill(server, SIGTERM);
        while (waitpid(-1, nullptr, 0) > 0) {
        }
        server = -1;
    }
    for (auto m = mounted.rbegin(); m != mounted.rend(); ++m)
        umount2(m->c_str(), MNT_DETACH);
    mounted.clear();
    std::error_code ec;
    fs::remove_all(work, ec);
}

std::string SftpServer::folder()
{
    return serverRoot + "/sftp";
}

std::string SftpServer::log()
{
    return readFile(work + "/sshd.log");
}

} // namespace vyx::test
