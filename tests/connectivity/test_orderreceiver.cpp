// Which orders the receiver lists: one table of list, incoming telegram and
// outcome, with a scripted wrapper.

#include "asanetfakes.h"
#include "fakewrapper.h"
#include "logcapture.h"
#include "orderreceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace asatest;
using vyx::test::LogCapture;

namespace {

// The two times are constants one hour (3600 seconds) apart, so no outcome depends on the clock.
const time_t kStart = 1720000000;
const time_t kEnd = 1720003600;

// The listed orders as "key/position/state character".
std::string listed(const AWN_C_CUSTSERV *list, int count)
{
    // Entries are joined by one space, and a new order's state is itself a space, so two of them
    // give "A1/1/ " + " " + "B2/2/ " with two spaces in the middle.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(text.empty() ? "" : " ") + list[i].Key5 + "/" + std::to_string(list[i].Number) + "/"
                + list[i].Order.State;
    return text;
}

struct Case
{
    const char *name;
    // With true, an order active on this device becomes 'I' and is reported through
    // UpdateOrderState; with false the same telegram keeps its 'A' and nothing is sent.
    bool firstRun;
    std::vector<AWN_C_CUSTSERV> before; // listed first, in this order
    AWN_C_CUSTSERV incoming;
    std::string after;
    // True demands exactly one notifyOrderListChanged, false none; a 'D' for an unknown order is
    // announced although the list stays the same.
    bool announced;
    std::string printed;   // standard output
    std::string stateSent; // the UpdateOrderState call, if any
};

AWN_C_CUSTSERV withText(AWN_C_CUSTSERV rec, const char *text)
{
    copyText(rec.Order.OrderText12, text);
    return rec;
}

TEST(OrderReceiverTest, ProcessOrder)
{
    const AWN_C_CUSTSERV a = order("A1", 1), b = order("B2", 2);
    std::vector<AWN_C_CUSTSERV> full;
    for (int i = 0; i < 50; ++i)
        full.push_back(order(("K" + std::to_string(i)).c_str(), i));
    // The separator precedes every entry but the first, which matches listed(): "K0/0/ " is
    // followed by " K1/1/ ".
    const std::string fullList = [&] {
        std::string text;
        for (int i = 0; i < 50; ++i)
            text += (i ? " K" : "K") + std::to_string(i) + "/" + std::to_string(i) + "/ ";
        return text;
    }();

    // The printed texts show states as numbers: 'F' is character 70.
    const Case cases[] = {
        {"a new order is appended", false, {a}, b, "A1/1/  B2/2/ ", true, "", ""},
        {"the same key and position replace in place", false, {a, b}, withText(order("A1", 1), "neu"),
         "A1/1/  B2/2/ ", true, "", ""},
        {"a 'D' for an unknown order changes nothing", false, {a}, order("C3", 3, "AWNTXQR000", ' ', "", "P", 'D'),
         "A1/1/ ", true, "", ""},
        {"a 'D' removes a listed order", false, {a, b}, order("A1", 1, "AWNTXQR000", ' ', "", "P", 'D'), "B2/2/ ",
         true, "", ""},
        {"another device type is not listed", false, {a}, order("C3", 3, "OTHERTYPE0"), "A1/1/ ", false, "", ""},
        {"a changed device type removes the order", false, {a, b}, order("A1", 1, "OTHERTYPE0"), "B2/2/ ", true, "",
         ""},
        {"active on another device is not listed", false, {a},
         order("C3", 3, "AWNTXQR000", 'A', "VYXV9", "P", 'U', kStart),
         "A1/1/ ", false, "Order is already activated by a another device\nrealDLOC: VYXV9 ourDLOC: VYXV1\n", ""},
        {"taken by another device it leaves the list", false, {a, b},
         order("A1", 1, "AWNTXQR000", 'A', "VYXV9", "P", 'U', kStart), "B2/2/ ", true, "", ""},
        {"a finished order is not listed", false, {a},
         order("C3", 3, "AWNTXQR000", 'F', "VYXV9", "P", 'U', kStart, kEnd), "A1/1/ ", false,
         "Order is already finished\nOrderState: 70\nAwnGetOrderState: 70\n", ""},
        {"finished, a listed order leaves", false, {a, b},
         order("B2", 2, "AWNTXQR000", 'F', "VYXV1", "P", 'U', kStart, kEnd), "A1/1/ ", true, "", ""},
        {"active here on a first run it is interrupted and listed", true, {a},
         order("C3", 3, "AWNTXQR000", 'A', "VYXV1", "P", 'U', kStart), "A1/1/  C3/3/I", true, "",
         "UpdateOrderState 7 C3 I VYXV1 NULL"},
        {"active here on a later run it stays active", false, {a},
         order("C3", 3, "AWNTXQR000", 'A', "VYXV1", "P", 'U', kStart), "A1/1/  C3/3/A", true, "", ""},
        {"a full list refuses a new order", false, full, order("N", 99), fullList, false,
         "internal buffer full (only 50 orders allowed )\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWrapper wrapper;
        AWN_C_CUSTSERV list[50] = {};
        OrderReceiver receiver(c.firstRun);
        receiver.init(&wrapper, 7, "VYXV1", list, 50, "AWNTXQR000");
        // The earlier orders go through processOrder too, so the list gets its content by the
        // receiver's own rules. Each is copied, since the call takes a pointer to a record it may
        // change.
        for (AWN_C_CUSTSERV rec : c.before)
            receiver.processOrder(&rec);
        ASSERT_EQ(receiver.orderCount(), int(c.before.size()));
        int emitted = 0;
        int count = -1;
        // Connected after the earlier orders, so only the incoming telegram is counted. The
        // pointer check shows that the signal hands out the caller's own array and not a copy.
        QObject::connect(&receiver, &OrderReceiver::notifyOrderListChanged, [&](AWN_C_CUSTSERV *orders, int n) {
            ++emitted;
            count = n;
            EXPECT_EQ(orders, list);
        });
        // Calls made during the set-up must not show up in the comparison of UpdateOrderState
        // below.
        wrapper.clearCalls();
        LogCapture::clear();
        AWN_C_CUSTSERV incoming = c.incoming;
        testing::internal::CaptureStdout();
        receiver.processOrder(&incoming);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(listed(list, receiver.orderCount()), c.after);
        EXPECT_EQ(emitted, c.announced ? 1 : 0);
        if (c.announced) {
            EXPECT_EQ(count, receiver.orderCount());
        }
        // The whole list of calls is compared, so a second or unexpected report fails the case
        // just as a missing one does.
        EXPECT_EQ(wrapper.calls("UpdateOrderState"),
                  c.stateSent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.stateSent});
    }
}

TEST(OrderReceiverTest, ReplacedOrderTakesTheNewFields)
{
    FakeWrapper wrapper;
    AWN_C_CUSTSERV list[50] = {};
    OrderReceiver receiver(false);
    receiver.init(&wrapper, 7, "VYXV1", list, 50, "AWNTXQR000");
    // The third record has the key and position of the first, so it must land in slot 0 and not
    // behind B2.
    for (AWN_C_CUSTSERV rec : {order("A1", 1), order("B2", 2), withText(order("A1", 1), "neu")})
        receiver.processOrder(&rec);
    EXPECT_STREQ(list[0].Order.OrderText12, "neu");
    EXPECT_TRUE(LogCapture::contains("Asanetwork: Received order data: "));
    EXPECT_TRUE(LogCapture::contains("\tState:   (Empty means new!)"));
}

TEST(OrderReceiverTest, RunWithoutInitReturnsAtOnce)
{
    OrderReceiver receiver(false);
    int finished = 0;
    // run() is called directly in the test's thread, so a loop that waited for telegrams would
    // hang here; the count shows that the early return emits no finished signal.
    QObject::connect(&receiver, &OrderReceiver::finished, [&] { ++finished; });
    receiver.run();
    EXPECT_EQ(finished, 0);
}

} // namespace
