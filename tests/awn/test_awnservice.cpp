// Services and telegrams against the network-manager peer, inside a private
// network namespace (the manager's port is fixed).
#include "awnerror.h"
#include "awnseams.h"
#include "awnservice_p.h"
#include "awntelegram_p.h"

#include "localtime.h"
#include "managertest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using awntest::kNow;
using awntest::kPeerWaitMs;
using awntest::timeText;

// Opens services through the library and checks both ends of the connection: the code returned to
// the caller and the fixed-width telegram bytes that reached the peer. Tests of traffic on an open
// service start with openAndGreet, then queue the peer's answers with answerRequests and call
// AwnReceive, which sends an 'R' request unless one is still outstanding. Byte offsets follow one
// layout: kind, version, two names and time fill bytes 0 to 39, and the body starts at 40. Times
// handed to the clock setter collect in g_clockSets, which SetUp empties for each test.
std::vector<time_t> g_clockSets;

// Installed as the clock setter during a test, so a time telegram is recorded and the machine's
// clock stays as it is.
int recordClock(time_t t)
{
    g_clockSets.push_back(t);
    return 0;
}

using vyx::test::localTime;

class AwnService : public awntest::ManagerTest
{
protected:
    // The recorder is in place before ManagerTest::SetUp runs and is removed only after its
    // TearDown, so no time telegram in between can reach another setter.
    void SetUp() override
    {
        g_clockSets.clear();
        AwnSetClockSetter(recordClock);
        ManagerTest::SetUp();
    }
    void TearDown() override
    {
        ManagerTest::TearDown();
        AwnSetClockSetter(nullptr);
    }
};

TEST_F(AwnService, OpenAndAnnounceTelegramsFieldByField)
{
    // One hour too far ahead would already be 1 March, so such a wrong conversion shows in month
    // and day as well.
    const time_t logonTime = localTime(2024, 2, 29, 23, 59, 58);
    int handle = AwnOpenService("VYX5", "HLA", '2', '3', 7, "device key", '2', logonTime,
                                "Headlamp aiming device of the workshop", "1252");
    ASSERT_EQ(handle, 1);
    int conn = m_peer.waitForConnection(kPeerWaitMs);
    ASSERT_TRUE(m_peer.waitForTelegrams(conn, 1, kPeerWaitMs));
    using awntest::field;
    // After the header come 'C', the count 7 and the options '2' and '3' in that order, although
    // the count is passed after the options. The key fills bytes 44 to 63, the flag byte 64, the
    // logon time 65 to 78, the description 79 to 153 and the code page 154 to 158: 40 + 4 + 20 + 1
    // + 14 + 75 + 5 = 159.
    const std::string expected = "L03.00" + field("VYX5", 10) + field("HLA", 10) + timeText(kNow) + "C723"
                                 + field("device key", 20) + "2" + timeText(logonTime)
                                 + field("Headlamp aiming device of the workshop", 75) + "1252 ";
    ASSERT_EQ(expected.size(), 159u);
    EXPECT_EQ(m_peer.telegrams(conn)[0], expected);

    // An announce keeps no connection; without flag '2' no time is sent and
    // without a code page the description's tail stays blank.
    EXPECT_EQ(AwnAnnounceService("VYX5", "HLA", '0', '0', 0, nullptr, '1', logonTime,
                                 std::string(80, 'd').c_str(), nullptr), 0);
    int announce = m_peer.waitForConnection(kPeerWaitMs);
    ASSERT_TRUE(m_peer.waitForTelegrams(announce, 1, kPeerWaitMs));
    const std::string sent = m_peer.telegrams(announce)[0];
    // 'I' marks the announce where the open has 'C'; a null key goes out as 20 blanks.
    EXPECT_EQ(sent.substr(40, 25), "I000" + std::string(20, ' ') + "1");
    EXPECT_EQ(sent.substr(65, 14), std::string(14, ' '));
    // The 80 characters are cut to the 75 of the field, so the description cannot run into the
    // code page.
    EXPECT_EQ(sent.substr(79), std::string(75, 'd') + "     ");
    EXPECT_TRUE(m_peer.waitForClientClose(announce, kPeerWaitMs));
}

TEST_F(AwnService, BadLogonArguments)
{
    // Each row breaks one limit: the name may not be empty or longer than 10 characters, the id
    // may not be null, the options stop below '3' and '4', the count must fit one digit, and the
    // key has 20 bytes, one fewer than the last row needs.
    struct Case
    {
        const char *name;
        const char *id;
        char optionA, optionB;
        int count;
        const char *key;
    } cases[] = {
        {"", "HLA", '0', '0', 0, nullptr},
        {"VYX5", nullptr, '0', '0', 0, nullptr},
        {"ELEVENCHARS", "HLA", '0', '0', 0, nullptr},
        {"VYX5", "HLA", '3', '0', 0, nullptr},
        {"VYX5", "HLA", '0', '4', 0, nullptr},
        {"VYX5", "HLA", '0', '0', 10, nullptr},
        {"VYX5", "HLA", '0', '0', -1, nullptr},
        {"VYX5", "HLA", '0', '0', 0, "a key of twenty-one c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(AwnOpenService(c.name, c.id, c.optionA, c.optionB, c.count, c.key, '0', 0, nullptr, nullptr), -1);
    }
    // The arguments are checked before connecting: within 200 ms no connection reaches the peer.
    EXPECT_EQ(m_peer.waitForConnection(200), -1);
}

// Opening VYX5 again gives handle 1 with a fresh connection, and the library closes the old one.
TEST_F(AwnService, ReopenKeepsTheHandleOnANewConnection)
{
    int handle = open("VYX5");
    ASSERT_EQ(handle, 1);
    int first = m_peer.waitForConnection(kPeerWaitMs);
    ASSERT_EQ(open("VYX5"), handle);
    int second = m_peer.waitForConnection(kPeerWaitMs);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(m_peer.waitForClientClose(first, kPeerWaitMs));

    // The new open counts as the outstanding request: no 'R' before the
    // manager's first telegram.
    m_peer.send(second, awntest::dataTelegram('U', '5', 'D', ""));
    AWN_TELEGRAM t;
    EXPECT_EQ(AwnReceive(handle, &t, 5, '1', 0), 0);
    EXPECT_EQ(t.SubType, '5');
    EXPECT_EQ(requestsOn(second), 0u);
}

TEST_F(AwnService, TableHolds64ServicesAndCloseAllClosesEvery)
{
    // Handles count up from 1, so the last one is AWN_SERVICE_COUNT itself and 0 is not handed out
    // here.
    for (int i = 1; i <= AWN_SERVICE_COUNT; ++i)
        ASSERT_EQ(open(("S" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(open("S65"), -12);
    // The expected connections are collected first, so that the wait below could only return a
    // 65th.
    std::vector<int> conns;
    for (int i = 0; i < AWN_SERVICE_COUNT; ++i)
        conns.push_back(m_peer.waitForConnection(kPeerWaitMs));
    EXPECT_EQ(m_peer.waitForConnection(200), -1) << "the 65th open connects nowhere";

    EXPECT_EQ(AwnCloseAllServices(), 0);
    for (int conn : {conns.front(), conns.back()}) {
        // Telegram 0 is the open and telegram 1 the close, an 'L' telegram with "D911" where the
        // open has its letter, count and options.
        ASSERT_TRUE(m_peer.waitForTelegrams(conn, 2, kPeerWaitMs));
        const std::string close = m_peer.telegrams(conn)[1];
        EXPECT_EQ(close.substr(0, 1), "L");
        EXPECT_EQ(close.substr(40, 4), "D911");
        EXPECT_EQ(close[64], '0');
        EXPECT_TRUE(m_peer.waitForClientClose(conn, kPeerWaitMs));
    }
    EXPECT_EQ(ServiceGet(1), nullptr);
    EXPECT_EQ(ServiceGet(64), nullptr);
    // A closed handle is unknown again and gives -13.
    EXPECT_EQ(AwnCloseService(1), -13);
}

TEST_F(AwnService, OneRequestOutstandingAtATime)
{
    ASSERT_NO_FATAL_FAILURE(openAndGreet());
    const int handle = m_handle, conn = m_conn;
    ASSERT_EQ(requestsOn(conn), 0u) << "the open is the first request";

    // The greeting used up the request made by the open, so this receive has to send its own 'R'
    // before the peer answers.
    m_peer.answerRequests({awntest::dataTelegram('U', '2', 'D', "second")});
    AWN_TELEGRAM t;
    EXPECT_EQ(AwnReceive(handle, &t, 5, '1', 0), 0);
    EXPECT_EQ(std::string(t.Data, static_cast<size_t>(t.DataLength)), "second");
    ASSERT_EQ(requestsOn(conn), 1u);
    const std::string request = m_peer.telegrams(conn).back();
    EXPECT_EQ(request, "R03.00" + awntest::field("VYX5", 10) + awntest::field("HLA", 10) + timeText(kNow) + "1"
                           + std::string(14, ' '));

    // A probe asks once and finds nothing; further probes do not ask again.
    EXPECT_EQ(AwnReceive(handle, &t, 0, '2', kNow), -18);
    // The third telegram after the open and the first 'R'. Request '2' carries the time argument
    // where request '1' has 14 blanks.
    ASSERT_TRUE(m_peer.waitForTelegrams(conn, 3, kPeerWaitMs));
    EXPECT_EQ(m_peer.telegrams(conn).back().substr(40), "2" + timeText(kNow));
    EXPECT_EQ(AwnReceive(handle, &t, 0, '1', 0), -18);
    // Gives a request sent by mistake time to arrive before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(requestsOn(conn), 2u);

    // A probe that finds a telegram leaves it for the next receive.
    m_peer.send(conn, awntest::dataTelegram('U', '3', 'D', ""));
    // The telegram must have arrived before the probe, since a time-out of 0 does not wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A probe needs no telegram buffer. It finds the telegram without taking it, and the next
    // receive returns it as the answer to the request still outstanding, so the count stays at 2.
    EXPECT_EQ(AwnReceive(handle, nullptr, 0, '1', 0), 0);
    EXPECT_EQ(AwnReceive(handle, &t, 5, '1', 0), 0);
    EXPECT_EQ(t.SubType, '3');
    EXPECT_EQ(requestsOn(conn), 2u);
}

TEST_F(AwnService, MessagesTimeAndEcho)
{
    ASSERT_NO_FATAL_FAILURE(openAndGreet());
    const int handle = m_handle, conn = m_conn;
    AWN_TELEGRAM t;

    m_peer.answerRequests({awntest::messageTelegram(42, 'W', "paper low")});
    EXPECT_EQ(AwnReceive(handle, &t, 5, '1', 0), -37);
    // Reading the message does not use it up; it stays until AwnFreeMessage.
    for (int i = 0; i < 2; ++i) {
        const AWN_MESSAGE *m = AwnGetMessage(handle);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Kind, 'E');
        EXPECT_EQ(m->Number, 42);
        EXPECT_EQ(m->Severity, 'W');
        EXPECT_STREQ(m->Text, "paper low");
        EXPECT_STREQ(m->Sender, "NETMAN");
    }
    EXPECT_EQ(AwnFreeMessage(handle), 0);
    EXPECT_EQ(AwnGetMessage(handle), nullptr);

    // Time telegrams set the clock only to a real time; the telegram comes
    // back in every case.
    struct TimeCase
    {
        // Blanks, fourteen '1' and fourteen '*' are no real time; QueryEncodings shows the '1'
        // form being sent for time 0.
        const char *time;
        bool sets;
    } times[] = {{"20250102030405", true}, {"              ", false}, {"11111111111111", false}, {"**************", false}};
    for (const TimeCase &c : times) {
        SCOPED_TRACE(c.time);
        g_clockSets.clear();
        m_peer.answerRequests({awntest::dataTelegram('U', '0', 'D', "", "03.00", c.time)});
        ASSERT_EQ(AwnReceive(handle, &t, 5, '1', 0), 0);
        EXPECT_EQ(t.SubType, '0');
        if (c.sets) {
            ASSERT_EQ(g_clockSets.size(), 1u);
            EXPECT_EQ(g_clockSets[0], localTime(2025, 1, 2, 3, 4, 5));
        } else {
            EXPECT_TRUE(g_clockSets.empty());
        }
    }

    // An echo query comes back as type 'D' with the current time, and is
    // what the receive returns; an echo of type 'D' is kept as any telegram.
    const std::string echo = awntest::dataTelegram('Q', '9', 'D', "ping");
    m_peer.answerRequests({echo, awntest::dataTelegram('D', '9', 'D', "pong")});
    size_t before = m_peer.telegrams(conn).size();
    ASSERT_EQ(AwnReceive(handle, &t, 5, '1', 0), 0);
    EXPECT_EQ(t.Type, 'D');
    EXPECT_EQ(t.SubType, '9');
    // One AwnReceive sends two telegrams here: its 'R' at index before, then the returned echo at
    // before + 1.
    ASSERT_TRUE(m_peer.waitForTelegrams(conn, before + 2, kPeerWaitMs));
    // Only the type at byte 40 and the time at bytes 26 to 39 change; both names go back as they
    // came, not swapped.
    std::string expected = echo;
    expected[40] = 'D';
    expected.replace(26, 14, timeText(kNow));
    EXPECT_EQ(m_peer.telegrams(conn)[before + 1], expected);
    ASSERT_EQ(AwnReceive(handle, &t, 5, '1', 0), 0);
    EXPECT_EQ(std::string(t.Data, 4), "pong");
}

TEST_F(AwnService, ForeignTelegramsLeaveTheStreamAligned)
{
    ASSERT_NO_FATAL_FAILURE(openAndGreet());
    const int handle = m_handle;
    // A telegram refused with -20 is still read to its end: the receive after it must find "next"
    // at a telegram boundary. Versions 01.00 and 01.50 are accepted, 02.50 is not. The service
    // telegram has 40 + 119 = 159 bytes, the size of an open, and the blank data length sits at
    // bytes 197 to 200.
    struct Case
    {
        const char *name;
        std::string telegram;
        int result;
    } cases[] = {
        {"version 02.50", awntest::dataTelegram('U', '1', 'D', "x", "02.50"), -20},
        {"version 01.50", awntest::dataTelegram('U', '1', 'D', "x", "01.50"), 0},
        {"version 01.00", awntest::dataTelegram('U', '1', 'D', "x", "01.00"), 0},
        {"stray block", awntest::blockTelegram(true, std::string(2003, 'b')), -20},
        {"stray block, bad count", awntest::blockTelegram(false, "abc", "12A4"), -20},
        {"service telegram", awntest::telegramHeader('L', "03.00", "NETMAN", "CLIENT") + std::string(119, ' '), -20},
        {"unknown subtype", awntest::dataTelegram('U', 'Z', 'D', ""), -20},
        {"blank data length", awntest::dataTelegram('U', '1', 'D', "").replace(197, 4, "    "), -20},
        {"data kind unknown", awntest::dataTelegram('U', '1', 'Q', "abc"), -20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.answerRequests({c.telegram, awntest::dataTelegram('U', '4', 'D', "next")});
        AWN_TELEGRAM t;
        EXPECT_EQ(AwnReceive(handle, &t, 5, '1', 0), c.result);
        AWN_TELEGRAM zero;
        // t starts uninitialised, so it can be relied on to equal the zeroed struct, padding
        // included, only if AwnReceive cleared all of it.
        std::memset(&zero, 0, sizeof zero);
        if (c.result < 0) {
            EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0) << "nothing half-decoded";
        }
        ASSERT_EQ(AwnReceive(handle, &t, 5, '1', 0), 0);
        EXPECT_EQ(std::string(t.Data, static_cast<size_t>(t.DataLength)), "next");
    }
}

TEST_F(AwnService, QueryEncodings)
{
    ASSERT_NO_FATAL_FAILURE(openAndGreet());
    const int handle = m_handle, conn = m_conn;
    const std::string blank10(10, ' ');
    // Bytes 42 to 111 hold five keys of 10, 10, 15, 25 and 10 characters, and the subtype picks
    // the one that is used: '4' and 'M' share the fourth, at offset 35. A null key fills its field
    // with '*', the other fields stay blank, and 'C' uses none of them.
    struct Case
    {
        char subtype;
        const char *key;
        int number;
        int result;
        std::string keys; // bytes 42-111 as sent
    } cases[] = {
        {'5', nullptr, -5, 0, std::string(60, ' ') + std::string(10, '*')},
        {'1', "K1", 7, 0, awntest::field("K1", 10) + std::string(60, ' ')},
        {'2', nullptr, 0, 0, blank10 + std::string(10, '*') + std::string(50, ' ')},
        {'3', nullptr, 0, 0, std::string(20, ' ') + std::string(15, '*') + std::string(35, ' ')},
        {'4', "plate", 0, 0, std::string(35, ' ') + awntest::field("plate", 25) + blank10},
        {'M', nullptr, 0, 0, std::string(35, ' ') + std::string(25, '*') + blank10},
        {'C', nullptr, 0, 0, std::string(70, ' ')},
        {'X', nullptr, 0, -1, ""},
        {'5', "ELEVENCHARS", 0, -1, ""},
    };
    const size_t start = m_peer.telegrams(conn).size();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.subtype) + (c.key ? c.key : ""));
        size_t before = m_peer.telegrams(conn).size();
        ASSERT_EQ(AwnSendQuery(handle, c.subtype, c.key, c.number, 0), c.result);
        if (c.result < 0)
            continue;
        ASSERT_TRUE(m_peer.waitForTelegrams(conn, before + 1, kPeerWaitMs));
        const std::string sent = m_peer.telegrams(conn)[before];
        ASSERT_EQ(sent.size(), 201u);
        EXPECT_EQ(sent.substr(26, 14), std::string(14, '1')) << "time 0";
        EXPECT_EQ(sent[40], 'Q');
        EXPECT_EQ(sent[41], c.subtype);
        EXPECT_EQ(sent.substr(42, 70), c.keys);
        char number[8];
        std::snprintf(number, sizeof number, "%04d", c.number);
        // The number takes four digits, 7 as "0007", and the negative -5 goes out as four '*'.
        EXPECT_EQ(sent.substr(112, 4), c.number == -5 ? "****" : number);
        EXPECT_EQ(sent.substr(196), "D0000");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Seven of the nine rows send; the unknown subtype 'X' and the 11-character key are refused
    // before a byte leaves.
    EXPECT_EQ(m_peer.telegrams(conn).size(), start + 7) << "a refused query sends nothing";

    AWN_TELEGRAM t = {};
    // Key 3 takes 15 characters; a 16th is refused, not cut off. Subtype '0' has no key and
    // accepts only null.
    EXPECT_EQ(TelegramSetKey(&t, '3', "ABCDEFGHIJKLMNO"), 0);
    EXPECT_STREQ(t.Key3, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(TelegramSetKey(&t, '3', "ABCDEFGHIJKLMNOP"), -1);
    EXPECT_EQ(TelegramSetKey(&t, '0', "x"), -1);
    EXPECT_EQ(TelegramSetKey(&t, '0', nullptr), 0);
    EXPECT_EQ(TelegramSetKey(&t, 'V', "x"), 0);
}

TEST_F(AwnService, DataLengthsOutsideTheAreaAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(openAndGreet());
    const int handle = m_handle, conn = m_conn;
    size_t before = m_peer.telegrams(conn).size();
    AWN_TELEGRAM t = {};
    t.Type = 'U';
    t.SubType = '1';
    t.DataKind = 'D';
    // The data starts at byte 201, so 1848 bytes would make a telegram of 2049, one more than
    // 2048.
    for (int length : {-1, 1848, 100000}) {
        t.DataLength = length;
        EXPECT_EQ(AwnSendData(handle, &t), -1) << length;
    }
    // With a valid length it is the unknown type 'Z' that fails, and with a different code.
    t.DataLength = 0;
    t.Type = 'Z';
    EXPECT_EQ(AwnSendData(handle, &t), -20);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_peer.telegrams(conn).size(), before) << "nothing sent";

    char wire[AWN_BUFFER_SIZE];
    std::memset(wire, ' ', sizeof wire);
    for (const char *length : {"1848", "    ", "****", "12x4"}) {
        std::memcpy(wire + 197, length, 4);
        EXPECT_EQ(TelegramDecode(wire, &t), -1) << length;
        // An unreadable length leaves 0, so a caller that goes by DataLength finds no data to
        // read.
        EXPECT_EQ(t.DataLength, 0);
    }
}

TEST_F(AwnService, ClosedConnectionIsForgotten)
{
    ASSERT_NO_FATAL_FAILURE(openAndGreet());
    const int handle = m_handle, conn = m_conn;
    m_peer.closeConnection(conn);
    AWN_TELEGRAM t;
    // The first receive meets the closed connection and gives up the descriptor; the second must
    // answer from what the service remembers.
    EXPECT_EQ(AwnReceive(handle, &t, 5, '1', 0), -19);
    EXPECT_EQ(AwnReceive(handle, &t, 5, '1', 0), -19);

    // The freed descriptor number is taken by a pipe; closing the service
    // must neither write to it nor close it.
    int fds[2];
    // New descriptors get the lowest free numbers, which is how the pipe comes by the freed one.
    // O_NONBLOCK makes the read of the empty pipe fail with EAGAIN where it would otherwise block.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    // -19 reports the lost connection, yet the service is released, as ServiceGet shows below.
    EXPECT_EQ(AwnCloseService(handle), -19);
    char c;
    EXPECT_EQ(read(fds[0], &c, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    // The byte passing through shows that both ends are still open.
    EXPECT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(ServiceGet(handle), nullptr);
}

TEST_F(AwnService, ServiceIdAndMessages)
{
    ASSERT_NO_FATAL_FAILURE(openAndGreet());
    const int handle = m_handle, conn = m_conn;
    // The refused ids leave OTHER in place, which the message carries in its second name field;
    // after the restore the query has HLA again.
    EXPECT_EQ(AwnSetServiceId(handle, "OTHER"), 0);
    EXPECT_EQ(AwnSetServiceId(handle, "ELEVENCHARS"), -1);
    EXPECT_EQ(AwnSetServiceId(handle, nullptr), -1);
    EXPECT_EQ(AwnSetServiceId(9, "X"), -13);
    EXPECT_EQ(AwnSendMessage(handle, "ready", 'M', 12), 0);
    EXPECT_EQ(AwnSendMessage(handle, "ready", 'Q', 12), -1);
    EXPECT_EQ(AwnRestoreServiceId(handle), 0);
    EXPECT_EQ(AwnQueryService(handle), 0);
    // Open, message and query: the refused message 'Q' sent nothing, or it would stand at index 2.
    ASSERT_TRUE(m_peer.waitForTelegrams(conn, 3, kPeerWaitMs));
    const std::vector<std::string> sent = m_peer.telegrams(conn);
    // The body is the number in four digits, the severity letter and the text padded to 80.
    EXPECT_EQ(sent[1], "E03.00" + awntest::field("VYX5", 10) + awntest::field("OTHER", 10) + timeText(kNow) + "0012M"
                           + awntest::field("ready", 80));
    EXPECT_EQ(sent[2].substr(16, 10), awntest::field("HLA", 10));
    EXPECT_EQ(sent[2][40], 'Q');
}

} // namespace
