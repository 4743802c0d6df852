// A real download by sftp/sshpass from the loopback update server
// (sftpserver.h), in this process's own namespaces. It needs real root and
// skips for an ordinary user.
#include "hostops.h"
#include "logcapture.h"
#include "sftpserver.h"
#include "temproot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using vyx::test::readFile;
using vyx::test::SftpServer;

namespace {

const std::string &password = SftpServer::password;
const std::string &host = SftpServer::host;

void writeText(const std::string &path, const std::string &text, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), mode);
}

} // namespace

class HostOpsSftp : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (SftpServer::available())
            SftpServer::start("sftp.vyx5.invalid");
    }

    static void TearDownTestSuite()
    {
        if (SftpServer::available())
            SftpServer::stop();
    }

    void SetUp() override
    {
        if (!SftpServer::available())
            GTEST_SKIP() << "needs real root (CI runs it as root): sshd drops privileges and chroots "
                            "into a second user, which a user namespace refuses";
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "sshd log:\n" << SftpServer::log();
    }
};

TEST_F(HostOpsSftp, DownloadsWithThePasswordAndReportsFailures)
{
    vyx::test::TempRoot root;
    std::string package(300000, '\0');
    for (size_t i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>(i * 7 + i / 251);
    writeText(SftpServer::folder() + "/vyxV_update.tbz2", package, 0644);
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
