// A real download by sftp/sshpass from Debian's sshd on 127.0.0.2, port 22.
// The test process moves into its own mount and network namespace first, so
// the server, its test user "device" (a private copy of the password files)
// and the running user's ~/.ssh (its home is redirected in that copy) exist
// only for this process and its children. It needs real root and skips for
// an ordinary user.
#include "hostops.h"
#include "logcapture.h"
#include "temproot.h"

#include <gtest/gtest.h>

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

#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using vyx::test::readFile;

namespace {

const std::string password = "VQX#Panel_access+57"; // the update server's
const std::string host = "127.0.0.2";
const std::string serverRoot = "/run/vyx-sftp";          // chroot of the test user, inside the private /run

void writeText(const std::string &path, const std::string &text, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), mode);
}

// What this process mounted in its namespace, undone at the end so that the
// suite can set up again (--gtest_repeat): nothing mounts over a file whose
// bound copy was deleted.
std::vector<std::string> mounted;

// Binds a private copy of `file`, changed by `edit`, over the real one.
void overlay(const std::string &work, const std::string &file, mode_t mode,
             const std::function<std::string(const std::string &)> &edit)
{
    const std::string copy = work + "/" + fs::path(file).filename().string();
    writeText(copy, edit(readFile(file)), mode);
    ASSERT_EQ(mount(copy.c_str(), file.c_str(), nullptr, MS_BIND, nullptr), 0) << file;
    mounted.push_back(file);
}

bool serverAnswers()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(22);
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    const bool ok = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

} // namespace

class HostOpsSftp : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A user namespace will not do: sshd's privilege separation calls
        // setgroups, and the session switches to the test user in a chroot.
        if (geteuid() != 0)
            return; // every test skips
        ASSERT_EQ(unshare(CLONE_NEWNS | CLONE_NEWNET), 0) << "needs root: " << strerror(errno);
        // sshd's session processes outlive the listener by a moment: adopt
        // them so that they are reaped here.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        ASSERT_EQ(std::system("ip link set lo up"), 0);
        // A private /run: sshd's privilege separation folder and a root-owned
        // serverRoot for the server files, neither touching the machine's.
        ASSERT_EQ(mount("vyx-run", "/run", "tmpfs", 0, "mode=0755"), 0);
        mounted.push_back("/run");
        // Explicit modes: sshd refuses a chroot that others can write, and the
        // test user must read the served files whatever the umask is.
        for (const std::string &dir : {std::string("/run/sshd"), serverRoot, serverRoot + "/sftp"}) {
            fs::create_directories(dir);
            fs::permissions(dir, fs::perms(0755));
        }

        char tmpl[] = "/tmp/vyx-sftp-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        work = tmpl;
        fs::create_directories(work + "/home");
        ASSERT_EQ(std::system(("ssh-keygen -q -t ed25519 -N '' -f " + work + "/hostkey").c_str()), 0);

        const std::string home = getpwuid(getuid())->pw_dir;
        overlay(work, "/etc/passwd", 0644, [&](const std::string &text) {
            std::istringstream in(text);
            std::string out;
            for (std::string line; std::getline(in, line);) {
                // The running user's home moves, so ssh keeps known_hosts here.
                if (line.rfind(getpwuid(getuid())->pw_name + std::string(":"), 0) == 0)
                    line.replace(line.find(":" + home + ":"), home.size() + 2, ":" + work + "/home:");
                out += line + "\n";
            }
            return out + "device:x:4711:4711::" + serverRoot + ":/bin/sh\n";
        });
        overlay(work, "/etc/group", 0644, [](const std::string &text) { return text + "device:x:4711:\n"; });
        const std::string hash = crypt(password.c_str(), "$6$vyxsftptest$");
        overlay(work, "/etc/shadow", 0640,
                [&](const std::string &text) { return text + "device:" + hash + ":19000:0:99999:7:::\n"; });

        writeText(work + "/sshd_config",
                  "Port 22\nListenAddress " + host + "\nHostKey " + work + "/hostkey\nPidFile none\n"
                  "UsePAM no\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                  "PermitRootLogin no\nAllowUsers device\nStrictModes no\nAuthorizedKeysFile none\n"
                  "ChrootDirectory " + serverRoot + "\nForceCommand internal-sftp\nSubsystem sftp internal-sftp\n",
                  0600);
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            const int log = open((work + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, 2);
            execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", (work + "/sshd_config").c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 200 && !serverAnswers(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(serverAnswers()) << readFile(work + "/sshd.log");
    }

    static void TearDownTestSuite()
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

    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs real root (CI runs it as root): sshd drops privileges and chroots "
                            "into a second user, which a user namespace refuses";
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "sshd log:\n" << readFile(work + "/sshd.log");
    }

    static std::string work;
    static pid_t server;
};

std::string HostOpsSftp::work;
pid_t HostOpsSftp::server = -1;

TEST_F(HostOpsSftp, DownloadsWithThePasswordAndReportsFailures)
{
    vyx::test::TempRoot root;
    std::string package(300000, '\0');
    for (size_t i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>(i * 7 + i / 251);
    writeText(serverRoot + "/sftp/vyxV_update.tbz2", package, 0644);
    const std::string local = root.mkdir("/mnt/sdcard/.update") + "/vyxV_update.tbz2";

    EXPECT_EQ(downloadFileFromSFTP(host, "/sftp/vyxV_update.tbz2", local, "device", password), 0);
    const std::string fetched = readFile(local);
    EXPECT_EQ(fetched.size(), package.size());
    EXPECT_TRUE(fetched == package); // binary: no dump of both on a mismatch

    const std::string missing = root.file("/missing");
    EXPECT_EQ(downloadFileFromSFTP(host, "/sftp/vyxV_version.txt", missing, "device", password), 1 << 8);
    EXPECT_FALSE(fs::exists(missing));

    // sshpass gives up on a refused password with its exit code 5.
    EXPECT_EQ(downloadFileFromSFTP(host, "/sftp/vyxV_update.tbz2", missing, "device", "wrong"), 5 << 8);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(vyx::test::LogCapture::lines().empty());
}
