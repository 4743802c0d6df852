// The memory transport behaves as the TCP driver does for the front end.
#include "awnerror.h"
#include "tcpcom.h"

#include "memtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using AwnMemTransport = awntest::MemTransportTest;

TEST_F(AwnMemTransport, QueuedBytesAndResponder)
{
    int sock = CommConnect();
    ASSERT_GE(sock, 0);
    EXPECT_EQ(awntest::memLastSocket(), sock);
    char buffer[8] = {};
    // With nothing queued, a probe with timeout 0 gives -18 at once, while a real wait ends in the
    // timeout code -6.
    EXPECT_EQ(CommReceive(sock, buffer, 4, 0), -18);
    EXPECT_EQ(CommReceive(sock, buffer, 4, 5), -6);

    // Sending "ab" queues the five bytes "re:ab". A read of four leaves one, too few for the next
    // read of four.
    awntest::memSetResponder([](int s, const std::string &bytes) { awntest::memQueue(s, "re:" + bytes); });
    ASSERT_EQ(CommSend(sock, "ab", 2, 5), 0);
    EXPECT_EQ(awntest::memSent(sock), "ab");
    EXPECT_EQ(CommReceive(sock, buffer, 4, 0), sock); // a probe takes nothing
    EXPECT_EQ(CommReceive(sock, buffer, 4, 5), sock);
    EXPECT_EQ(std::string(buffer, 4), "re:a");
    EXPECT_EQ(CommReceive(sock, buffer, 4, 5), -22); // only "b" is left
    EXPECT_EQ(CommDisconnect(sock), 0);
    EXPECT_TRUE(awntest::memClosedByLibrary(sock));
}

TEST_F(AwnMemTransport, PeerCloseAndConnectFailure)
{
    int sock = CommConnect();
    awntest::memQueue(sock, "xy");
    awntest::memClosePeer(sock);
    char buffer[8];
    // Two bytes are queued but four are wanted. As the peer has closed, the read fails with -19
    // and the library closes its socket too.
    EXPECT_EQ(CommReceive(sock, buffer, 4, 5), -19);
    EXPECT_TRUE(awntest::memClosedByLibrary(sock));
    EXPECT_EQ(CommSend(sock, "a", 1, 5), -19);

    // The failure applies to one connect only; the next succeeds with a higher socket number.
    awntest::memFailNextConnect(-6);
    EXPECT_EQ(CommConnect(), -6);
    EXPECT_GT(CommConnect(), sock);
}

} // namespace
