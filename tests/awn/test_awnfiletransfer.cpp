// Files sent and received in blocks against the network-manager peer,
// inside a private network namespace.
#include "awnerror.h"
#include "awnfiletransfer.h"
#include "awnservice.h"
#include "awntelegram.h"

#include "managertest.h"
#include "temproot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using awntest::kPeerWaitMs;

// The i * 7 part alone would repeat after 256 bytes, and i / 251 shifts each repetition. Byte 0 is
// 0 but byte 256 is 1793 mod 256 = 1, so a lost, doubled or swapped block changes the result.
std::string pattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// Gives each test a greeted connection and a folder of its own for received files, named to the
// library through AWNTMP.
class AwnFileTransfer : public awntest::ManagerTest
{
protected:
    void SetUp() override
    {
        setenv("AWNTMP", m_root.mkdir("/in").c_str(), 1);
        ManagerTest::SetUp();
        // An ASSERT inside a helper only leaves that helper. The wrapper stops the set-up as well,
        // so no test runs without a connection.
        ASSERT_NO_FATAL_FAILURE(openAndGreet());
    }
    void TearDown() override
    {
        ManagerTest::TearDown();
        unsetenv("AWNTMP");
    }

    // The names of the received files.
    std::vector<std::string> received()
    {
        // Skips names that start with a dot, which covers "." and "..". A folder that cannot be
        // opened gives an empty list, the same as an empty folder.
        std::vector<std::string> names;
        if (DIR *d = opendir(m_root.file("/in").c_str())) {
            while (dirent *e = readdir(d)) {
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            }
            closedir(d);
        }
        return names;
    }

    size_t requests() const { return requestsOn(m_conn); }

    vyx::test::TempRoot m_root;
};

TEST_F(AwnFileTransfer, SendsFilesInBlocks)
{
    // A block carries up to 2003 bytes behind its 45-character head. 'N' marks a block with more
    // to follow and 'E' the last: 2004 bytes give N2003 and E0001, while 4006 end on a full E2003
    // without an empty block after it. An empty file still needs one block, E0000.
    struct Case
    {
        size_t size;
        std::vector<std::string> blocks; // marker and count
    } cases[] = {
        {0, {"E0000"}},
        {1, {"E0001"}},
        {2003, {"E2003"}},
        {2004, {"N2003", "E0001"}},
        {4006, {"N2003", "E2003"}},
    };
    // Index of the first telegram not yet checked. It moves on by the announcement plus the blocks
    // after each transfer.
    size_t seen = 1; // the open
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const std::string bytes = pattern(c.size);
        const std::string path = m_root.write("/out.bin", bytes);
        for (int viaBuffer = 0; viaBuffer < 2; ++viaBuffer) {
            // Both ways of sending return the number of bytes and must produce the same blocks;
            // they differ only in the announcement.
            int rc = viaBuffer ? AwnSendBuffer(m_handle, '1', "KEY", 'U', 5, "report", static_cast<int>(c.size), bytes.data())
                               : AwnSendFile(m_handle, '1', "KEY", 'U', 5, "report", path.c_str());
            EXPECT_EQ(rc, static_cast<int>(c.size));
            ASSERT_TRUE(m_peer.waitForTelegrams(m_conn, seen + 1 + c.blocks.size(), kPeerWaitMs));
            const std::vector<std::string> sent = m_peer.telegrams(m_conn);
            const std::string &announce = sent[seen];
            EXPECT_EQ(announce.substr(40, 12), "U1" + awntest::field("KEY", 10));
            EXPECT_EQ(announce.substr(196, 1), "F");
            // The announcement of a file carries its path as data, while a buffer has no path and
            // leaves the data empty.
            EXPECT_EQ(announce.substr(201), viaBuffer ? "" : path);
            std::string reassembled;
            for (size_t i = 0; i < c.blocks.size(); ++i) {
                const std::string &block = sent[seen + 1 + i];
                EXPECT_EQ(block.substr(0, 26), "B03.00" + awntest::field("VYX5", 10) + awntest::field("HLA", 10));
                EXPECT_EQ(block.substr(40, 5), c.blocks[i]);
                // Positions 40 to 44 hold the marker and the four-digit count, so the content
                // starts at 45.
                reassembled += block.substr(45);
            }
            EXPECT_EQ(reassembled, bytes);
            seen += 1 + c.blocks.size();
        }
    }
    // The refusals in turn: a file that cannot be opened, a key of 11 characters for a field of
    // 10, and a handle this test never opened.
    EXPECT_EQ(AwnSendFile(m_handle, '1', "KEY", 'U', 5, "report", m_root.file("/missing").c_str()), -15);
    EXPECT_EQ(AwnSendFile(m_handle, '1', "ELEVENCHARS", 'U', 5, "report", m_root.write("/x", "x").c_str()), -1);
    EXPECT_EQ(AwnSendFile(99, '1', "KEY", 'U', 5, "report", m_root.write("/x", "x").c_str()), -13);
    // That nothing arrives cannot be waited for, so the pause gives a stray telegram time to reach
    // the peer before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_peer.telegrams(m_conn).size(), seen) << "refused files send nothing";

    // A file that holds more than its size says (as those of /proc do) goes
    // out, but not as announced.
    EXPECT_EQ(AwnSendFile(m_handle, '1', "KEY", 'U', 5, "report", "/proc/self/status"), -16);
}

TEST_F(AwnFileTransfer, ReceivesOneBlockPerRequest)
{
    // Two full blocks and a short last one, 2003 + 2003 + 4 = 4010 bytes. The parts differ, so the
    // order in which they are joined matters.
    const std::string a = pattern(2003), b = std::string(2003, 'b'), c = "tail";
    struct Case
    {
        const char *name;
        char subtype;
        char dataKind;
        std::vector<std::string> between; // telegrams before the last block
        const char *extension;
    } cases[] = {
        {"file", '1', 'F', {}, ".awn"},
        {"message in between", 'C', 'F', {awntest::messageTelegram(1, 'M', "busy")}, ".awn"},
        {"record with a file", '3', 'E', {}, ".awn"},
        {"executable", 'X', 'F', {}, ".exe"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // For 'F' the data is only the sender's file name, which the receive replaces with the
        // local path. For 'E' it is a record that fills all 1847 characters.
        const std::string data = k.dataKind == 'E' ? std::string(1847, 'r') : std::string("C:\\remote\\file.bin");
        std::vector<std::string> answers = {awntest::dataTelegram('U', k.subtype, k.dataKind, data),
                                            awntest::blockTelegram(false, a), awntest::blockTelegram(false, b)};
        answers.insert(answers.end(), k.between.begin(), k.between.end());
        answers.push_back(awntest::blockTelegram(true, c));
        m_peer.answerRequests(answers);
        const size_t before = requests();
        AWN_TELEGRAM t;
        ASSERT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), 0);
        EXPECT_EQ(t.SubType, k.subtype);
        EXPECT_EQ(t.DataKind, k.dataKind);
        std::string path;
        // With 'F' the local path is the whole data, and DataLength is adjusted to it.
        if (k.dataKind == 'F') {
            path = std::string(t.Data);
            EXPECT_EQ(t.DataLength, static_cast<int>(path.size()));
        } else {
            EXPECT_EQ(t.DataLength, 1847);
            // With 'E' the first 1049 characters of the record are kept and the last 798 are
            // overwritten with the path, 1049 + 798 = 1847.
            EXPECT_EQ(std::string(t.Data, 1049), std::string(1049, 'r'));
            path = std::string(t.Data + 1049, 798);
            // The path field is padded with blanks. If it held nothing else, npos + 1 would wrap
            // to 0 and the path become empty.
            path.erase(path.find_last_not_of(' ') + 1);
        }
        const std::string folder = m_root.file("/in/");
        EXPECT_EQ(path.substr(0, folder.size()), folder);
        EXPECT_EQ(path.substr(path.size() - 4), k.extension);
        EXPECT_EQ(vyx::test::readFile(path), a + b + c);
        // Four requests are the announcement and three blocks. A message in between uses up an
        // answer and so costs one more.
        EXPECT_EQ(requests(), before + 4 + k.between.size()) << "one request per block";
        // The received file is left to the caller, so the test removes it itself.
        unlink(path.c_str());
    }
}

TEST_F(AwnFileTransfer, FailedTransfersLeaveNoFileAndNoTelegram)
{
    const std::string announce = awntest::dataTelegram('U', '1', 'F', "name");
    const std::string block = awntest::blockTelegram(false, pattern(2003));
    // Three ways to break a transfer, all answered with -20: a count that is not a number, a count
    // one above the 2003 that fit, and a telegram of another kind where a block is due.
    struct Case
    {
        const char *name;
        std::vector<std::string> answers;
        int result;
    } cases[] = {
        {"bad count", {announce, block, awntest::blockTelegram(false, "xyz", "12A4")}, -20},
        {"count too large", {announce, awntest::blockTelegram(false, "", "2004")}, -20},
        {"data telegram in the transfer", {announce, block, awntest::dataTelegram('U', '1', 'D', "")}, -20},
    };
    AWN_TELEGRAM t;
    AWN_TELEGRAM zero;
    // Cleared with memset because the comparison covers the whole struct: after a failure the
    // caller's telegram must be all zeros.
    std::memset(&zero, 0, sizeof zero);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.answerRequests(c.answers);
        EXPECT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), c.result);
        EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
        EXPECT_TRUE(received().empty());
        // Nothing is kept: the next receive asks the manager again.
        m_peer.answerRequests({awntest::dataTelegram('U', '4', 'D', "next")});
        ASSERT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), 0);
        EXPECT_EQ(t.SubType, '4');
    }

    // No folder for the file: nothing is requested and nothing kept.
    setenv("AWNTMP", m_root.file("/none").c_str(), 1);
    // AWNTMP was changed on an open connection and still takes effect, so the folder is looked up
    // during the receive. Only the announcement is fetched, hence one request.
    m_peer.answerRequests({announce});
    size_t before = requests();
    EXPECT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), -21);
    EXPECT_EQ(requests(), before + 1);
    setenv("AWNTMP", m_root.file("/in").c_str(), 1);

    // The manager goes away in the middle of a transfer.
    std::atomic<int> blocksAsked{0};
    m_peer.setHandler([&](int conn, const std::string &telegram) {
        // The first request gets the announcement and the second a block. The third closes the
        // connection, when part of the file has already arrived.
        if (telegram[0] == 'R' && ++blocksAsked == 3)
            m_peer.closeConnection(conn);
    });
    m_peer.answerRequests({announce, block});
    EXPECT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), -19);
    EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
    EXPECT_TRUE(received().empty());
    // The loss is remembered: even a probe without waiting reports -19 and not that nothing is
    // there.
    EXPECT_EQ(AwnReceive(m_handle, &t, 0, '1', 0), -19);
    // The handler refers to blocksAsked, a local of this test, so it must be removed before the
    // function returns.
    m_peer.setHandler(nullptr);
}

} // namespace
