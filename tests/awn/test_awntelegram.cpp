// The receive path over the memory transport: what a cut telegram leaves
// behind, and telegrams kept for a later receive.
#include "awnerror.h"
#include "awnservice_p.h"
#include "awntelegram_p.h"
#include "tcpcom.h"

#include "memtest.h"
#include "netmanpeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Opens one service on an in-memory socket for each test, then queues telegrams, whole or cut, and
// checks what AwnReceive returns and what the library sent. SetUp fills m_handle and m_sock, which
// the tests share with the transport helpers. The kept-telegram test goes below AwnReceive and
// calls the header and body steps itself, in that order.
class AwnTelegram : public awntest::MemTransportTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MemTransportTest::SetUp());
        m_handle = AwnOpenService("VYX5", "HLA", '1', '0', 1, nullptr, '0', 0, nullptr, nullptr);
        // The first open must give handle 1; m_handle + 1 then serves as a handle that was not
        // opened.
        ASSERT_EQ(m_handle, 1);
        m_sock = awntest::memLastSocket();
    }

    int m_handle = -1;
    int m_sock = -1;
};

TEST_F(AwnTelegram, CutTelegramKeepsTheConnection)
{
    const std::string whole = awntest::dataTelegram('U', '1', 'D', "abc");
    awntest::memQueue(m_sock, whole.substr(0, 100));
    AWN_TELEGRAM t;
    EXPECT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), -22);
    EXPECT_FALSE(awntest::memClosedByLibrary(m_sock));

    // The service goes on: it asks again and takes the next telegram.
    awntest::memQueue(m_sock, whole);
    ASSERT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), 0);
    EXPECT_EQ(std::string(t.Data, static_cast<size_t>(t.DataLength)), "abc");
    // Opening the service sent 159 bytes, so offset 159 is the first byte sent by a receive.
    EXPECT_EQ(awntest::memSent(m_sock).substr(159, 1), "R");
}

TEST_F(AwnTelegram, FailedReceiveLeavesAZeroedTelegram)
{
    awntest::memQueue(m_sock, awntest::dataTelegram('U', '1', 'D', "abc").substr(0, 100));
    AWN_TELEGRAM zero;
    std::memset(&zero, 0, sizeof zero);
    struct Case
    {
        int handle;
        int result;
    } cases[] = {{m_handle, -22}, {m_handle + 1, -13}};
    for (const Case &c : cases) {
        AWN_TELEGRAM t;
        // A non-zero fill shows a receive that returns an error without clearing the struct.
        std::memset(&t, 0x5A, sizeof t);
        EXPECT_EQ(AwnReceive(c.handle, &t, 5, '1', 0), c.result);
        EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0) << c.result;
    }
}

TEST_F(AwnTelegram, KeptTelegramComesFirst)
{
    AWN_SERVICE *slot = ServiceGet(m_handle);
    ASSERT_NE(slot, nullptr);
    awntest::memQueue(m_sock, awntest::dataTelegram('U', '2', 'D', "kept"));
    // Received for nobody in particular, as a telegram that arrives on
    // another service's connection is.
    ASSERT_EQ(TelegramReceiveHeader(slot, 5), 0);
    ASSERT_EQ(TelegramReceiveBody(slot, nullptr), 0);
    EXPECT_EQ(TelegramPending(slot), 205);

    AWN_TELEGRAM t;
    EXPECT_EQ(AwnReceive(m_handle, &t, 0, '1', 0), 0) << "a probe leaves it kept";
    EXPECT_EQ(TelegramPending(slot), 205);
    ASSERT_EQ(AwnReceive(m_handle, &t, 5, '1', 0), 0);
    EXPECT_EQ(std::string(t.Data, 4), "kept");
    // -18 stands for no kept telegram: the receive with 5 used it up, where the probe with 0 did
    // not.
    EXPECT_EQ(TelegramPending(slot), -18);
    EXPECT_EQ(awntest::memSent(m_sock).size(), 159u) << "no request for a kept telegram";
}

} // namespace
