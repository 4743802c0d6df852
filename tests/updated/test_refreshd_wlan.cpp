// WLAN updates against the loopback update server with the real sshpass and
// sftp: the server's version file decides, a request without a server text
// reaches the built-in server's name, and the package comes from "/sftp" as
// user "device". Needs real root for sshd (see sftpserver.h); skips otherwise.
#include "check.h"
#include "logcapture.h"
#include "quorixfake.h"
#include "sftpserver.h"
#include "statemachine.h"
#include "updateboard.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace UpdateConstants;
using board::PackageRecipe;
using refreshd::test::UpdateBoard;
using vyx::test::LogCapture;
using vyx::test::SftpServer;
namespace fs = std::filesystem;

namespace {

const unsigned INSTALLED[4] = {1, 0, 0, 0};

// The sshd is started once and shared by the suite, while gtest builds a new fixture, and so a new
// board, for each test. Files in the server's folder therefore outlive a test, but board state
// does not.
class UpdateWlan : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (SftpServer::available())
            SftpServer::start(SFTP_HOST);
    }
    static void TearDownTestSuite()
    {
        if (SftpServer::available())
            SftpServer::stop();
    }

    // The two files a previous test may have left on the shared server go first, so a test sees
    // only what it puts there itself.
    void SetUp() override
    {
        if (!SftpServer::available())
            GTEST_SKIP() << "needs real root for sshd (CI runs it as root)";
        fs::remove(SftpServer::folder() + "/" + PACKAGE_FILE);
        fs::remove(SftpServer::folder() + "/" + SERVER_VERSION_FILE);
        quorixfake::reset();
        LogCapture::clear();
    }

    // gtest calls this after a failed assertion and after a skip too; a skip is no failure, so it
    // prints nothing.
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "sshd log:\n" << SftpServer::log();
    }

    static void serverVersion(const std::string &text)
    {
        // Opening truncates, so a later row replaces the earlier version. The temporary stream
        // closes at the end of the statement, before the check fetches the file.
        std::ofstream(SftpServer::folder() + "/" + SERVER_VERSION_FILE) << text << "\n";
    }

    // Runs one request on this thread as its worker would; the update messages sent.
    static std::vector<std::string> runRequest(const std::string &server, bool debug)
    {
        // Several requests run in one process, so each starts from idle. The fake is reset
        // afterwards, which leaves only this request's messages in sent().
        SU_StateMachine::updateState(SU_STATE_IDLE);
        quorixfake::reset();
        auto *request = new SC_Update_t{};
        request->source = SC_UPDATE_SOURCE_WLAN;
        request->debug = debug ? 1 : 0;
        // The zeroed request keeps its last byte as terminator, since at most size - 1 bytes are
        // copied; an empty text leaves the server field empty.
        std::strncpy(request->server, server.c_str(), sizeof request->server - 1);
        SU_StateMachine::triggerUpdate(request);
        std::vector<std::string> out;
        for (const quorixfake::SentMessage &m : quorixfake::sent()) {
            std::string text = "(32," + std::to_string(m.header.msgId) + ")";
            // Only a four-byte payload is printed as a number, so (32,38) with value 1 becomes
            // "(32,38) 1", while (32,19) stays bare.
            if (m.payload.size() == 4)
                text += " " + std::to_string(*reinterpret_cast<const uint32_t *>(m.payload.data()));
            out.push_back(text);
        }
        return out;
    }

    UpdateBoard board;
};

} // namespace

TEST_F(UpdateWlan, ServerVersionDecides)
{
    // Debug turns the result for an equal version from 2 into 0. A version with too few parts, a
    // missing file and an unreachable server all end in 4.
    const struct
    {
        const char *name;
        const char *version; // null: no version file on the server
        std::string server;
        bool debug;
        int expected;
    } cases[] = {
        {"newer", "2.0.0.0", SftpServer::host, false, 0},
        {"same", "1.0.0.0", SftpServer::host, false, 2},
        {"same with debug", "1.0.0.0", SftpServer::host, true, 0},
        {"incompatible", "1.1.0.0", SftpServer::host, false, 5},
        {"unreadable", "1.0", SftpServer::host, false, 4},
        {"no version file", nullptr, SftpServer::host, false, 4},
        {"unreachable", "2.0.0.0", "127.0.0.3", false, 4},
        {"by the built-in name", "2.0.0.0", SFTP_HOST, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.version)
            serverVersion(c.version);
        else
            fs::remove(SftpServer::folder() + "/" + SERVER_VERSION_FILE);
        // Starting with a non-empty text proves that the check itself empties the directory, on
        // success as on failure.
        std::string directory = "left";
        EXPECT_EQ(SU_Check::checkUpdateWLAN(INSTALLED, c.debug, c.server, directory), c.expected);
        EXPECT_EQ(directory, "");
        EXPECT_FALSE(fs::exists(board.root.file(DATA_DIR + "/" + SERVER_VERSION_FILE)));
    }
}

TEST_F(UpdateWlan, RequestWithoutServerFetchesFromTheBuiltInServer)
{
    serverVersion("2.0.0.0");
    PackageRecipe recipe;
    recipe.installer = "#!/bin/sh\nexit 0\n";
    board::buildPackage(SftpServer::folder() + "/" + PACKAGE_FILE, recipe);
    // The accepted check shows as (32,20) 1; (32,19) carries no number.
    EXPECT_EQ(runRequest("", false), (std::vector<std::string>{"(32,38) 1", "(32,20) 1", "(32,19)"}));
    EXPECT_TRUE(fs::exists(board.root.file(UPDATE_DIR + "/" + PACKAGE_FILE)));
    EXPECT_TRUE(LogCapture::contains("triggerUpdateMechanism(): running installer\n"));
    EXPECT_NE(SftpServer::log().find("Accepted password for device"), std::string::npos);
}

TEST_F(UpdateWlan, FailedChecksReachTheGuiAsServerErrors)
{
    // The GUI's number is not the check's: 2 stays 2, but 5 for an incompatible version is sent as
    // 4, and debug does not lift that refusal.
    const struct
    {
        const char *name;
        const char *version;
        bool debug;
        std::vector<std::string> messages;
    } cases[] = {
        {"same", "1.0.0.0", false, {"(32,38) 1", "(32,35) 2"}},
        {"incompatible", "1.1.0.0", false, {"(32,38) 1", "(32,35) 4"}},
        {"incompatible with debug", "1.1.0.0", true, {"(32,38) 1", "(32,35) 4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serverVersion(c.version);
        EXPECT_EQ(runRequest(SftpServer::host, c.debug), c.messages);
    }
    serverVersion("2.0.0.0");
    // The server now offers an acceptable version, so the refusal can only come from the pending
    // update in the environment.
    board.tools.makeEnvironment({"updateState=active"});
    EXPECT_EQ(runRequest(SftpServer::host, false), (std::vector<std::string>{"(32,38) 1", "(32,35) 4"}));
    // The package is missing on the server: the fetch fails after the check.
    board.tools.makeEnvironment({"updateState=inactive"});
    // SetUp removed the package and this test adds none. The version check passes, hence (32,20)
    // 1, and (32,20) 0 follows the error.
    EXPECT_EQ(runRequest("", false),
              (std::vector<std::string>{"(32,38) 1", "(32,20) 1", "(32,35) 4", "(32,20) 0"}));
    EXPECT_FALSE(fs::exists(board.root.file(UPDATE_DIR)));
}
