// Order and vehicle-data records: the two wire layouts in every data
// version, the order state, and orders over the network-manager peer inside
// a private network namespace.
#include "awnerror.h"
#include "awnorder_p.h"
#include "awnseams.h"
#include "awntelegram_p.h"

#include "managertest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using awntest::kNow;
using awntest::kPeerWaitMs;
using awntest::timeText;

// Differs from kNow, so a start time that was kept can be told from one that was stamped anew.
const time_t kStart = 1719990000;

// Clears the whole struct and not just its strings, because records are compared byte by byte.
AWN_C_CUSTSERV zeroed()
{
    AWN_C_CUSTSERV rec;
    std::memset(&rec, 0, sizeof rec);
    return rec;
}

// A record of `subtype` in data version 03.00 whose data fills the area.
AWN_C_CUSTSERV dataRecord(char subtype)
{
    AWN_C_CUSTSERV rec = zeroed();
    std::strcpy(rec.Version, "03.00");
    rec.Type = 'U';
    rec.SubType = subtype;
    rec.DataKind = 'D';
    rec.DataLength = AWN_DATA_MAX;
    return rec;
}

// An order with members of every kind and data version; the operator and
// order texts 16 and 22 have a short and a long field.
AWN_C_CUSTSERV sampleOrder()
{
    AWN_C_CUSTSERV rec = dataRecord('5');
    rec.Number = 12;
    std::strcpy(rec.Key5, "ORD-1");
    AWN_ORDER &o = rec.Order;
    std::strcpy(o.OrderText1, "first");
    std::strcpy(o.OrderText9, "a longer order description");
    std::strcpy(o.DId, "HLA");
    std::strcpy(o.DLoc, "DEV1");
    o.OrderTime1 = kStart - 3600;
    o.StartTime = kStart;
    // Too long for the short field of 10 characters, which gets "Operator W", but not for the long
    // field of 30.
    std::strcpy(o.Operator, "Operator With A Long Name"); // 25 characters
    std::strcpy(o.OrderText11, "eleven");
    o.State = 'A';
    std::strcpy(o.OrderKey3, "B-XY 123");
    o.CompletionCode = '4';
    o.CompletionFlag = 1;
    o.OrderValue1 = 1.5;
    o.OrderValue2 = -2.25;
    // The short field cuts this to 15 characters, the long one of 22 holds it whole.
    std::strcpy(o.OrderText16, "sixteen long form xx"); // 20 characters
    std::strcpy(o.OrderText17, "group 01.75");
    // Six characters: the field of the older versions takes four, the one of 03.00 takes all.
    std::strcpy(o.OrderText22, "ABCDEF");
    std::strcpy(o.OrderText26, "Z");
    std::strcpy(o.OrderText30, "group 02.00");
    std::strcpy(o.OrderText43, "last of 02.00");
    o.OrderFlag2 = 1;
    return rec;
}

// Neighbouring fields get different values, so that a field read from the wrong position shows up
// as a wrong value.
AWN_C_CUSTSERV sampleVehicle()
{
    AWN_C_CUSTSERV rec = dataRecord('3');
    AWN_VEHICLE &v = rec.Vehicle;
    std::strcpy(v.VIN, "WVWZZZ1JZXW000001");
    std::strcpy(v.Manufacturer, "MAKER");
    std::strcpy(v.Model, "Model 5");
    v.VehicleTime1 = kStart;
    v.VehicleNumber1 = 0;
    v.VehicleChar1 = 'P';
    v.VehicleFlag2 = 1;
    v.YearFrom = 2019;
    v.YearTo = 9999;
    v.VehicleChar2 = 'a';
    v.VehicleChar3 = 'b';
    v.VehicleChar4 = 'c';
    v.VehicleChar5 = 'd';
    v.VehicleChar6 = 'e';
    v.VehicleChar7 = '7';
    v.VehicleChar8 = '8';
    // Fills its field exactly, which would reveal a codec that drops the last character to make
    // room for a terminator.
    std::strcpy(v.VehicleText15, std::string(350, 'x').c_str());
    std::strcpy(v.VehicleText17, "L4SHRT");
    std::strcpy(v.TecDocId, "123456");
    v.VehicleNumber8 = 42;
    v.VehicleChar9 = '9';
    std::strcpy(v.VehicleText26, "group 02.00");
    v.VehicleTime4 = kStart + 60;
    v.VehicleFlag6 = 1;
    v.VehicleNumber9 = 7;
    return rec;
}

// Gives the byte offset of the first difference for the failure message, or the size of the record
// when both are equal.
size_t firstDifference(const AWN_C_CUSTSERV &a, const AWN_C_CUSTSERV &b)
{
    const char *x = reinterpret_cast<const char *>(&a), *y = reinterpret_cast<const char *>(&b);
    size_t i = 0;
    while (i < sizeof a && x[i] == y[i])
        ++i;
    return i;
}

// The data telegram that carries `rec` with `version` in its head.
AWN_TELEGRAM onWire(const AWN_C_CUSTSERV &rec, const char *version)
{
    // Only the version text is changed afterwards. The data still holds the groups of 03.00, so a
    // decoder must skip the newer ones by looking at the version.
    AWN_TELEGRAM t;
    OrderToTelegram(&rec, &t);
    std::strcpy(t.Version, version);
    return t;
}

// The field at wire position `pos` of the telegram's data.
std::string at(const AWN_TELEGRAM &t, int pos, int width)
{
    // Positions count from the start of the telegram, where the data begins at 201: position 460
    // is Data[259].
    return std::string(t.Data + pos - 201, static_cast<size_t>(width));
}

TEST(AwnOrderCodec, OrderFieldsAtTheirOffsets)
{
    AWN_C_CUSTSERV rec = sampleOrder();
    AWN_TELEGRAM t = onWire(rec, "03.00");
    using awntest::field;
    EXPECT_EQ(t.DataKind, 'D');
    EXPECT_EQ(t.DataLength, 1847);
    EXPECT_EQ(at(t, 201, 10), field("first", 10));
    EXPECT_EQ(at(t, 460, 10), field("HLA", 10));
    EXPECT_EQ(at(t, 480, 10), field("DEV1", 10));
    EXPECT_EQ(at(t, 490, 28), timeText(kStart - 3600) + timeText(kStart));
    EXPECT_EQ(at(t, 518, 28), std::string(28, '1')) << "times 0";
    // The short operator field follows OrderText11 directly and is cut at 10 characters. The full
    // name stands again at 1140, in the second half of the pair checked at 1110.
    EXPECT_EQ(at(t, 546, 20), field("eleven", 10) + "Operator W");
    EXPECT_EQ(at(t, 645, 1), "A");
    EXPECT_EQ(at(t, 666, 15), field("B-XY 123", 15));
    // The completion code and, right behind it, the flag as 'T'.
    EXPECT_EQ(at(t, 800, 2), "4T");
    // Numbers take exactly 8 characters, so a minus sign costs a decimal place: 1.5 is sent as
    // 1.500000 and -2.25 as -2.25000.
    EXPECT_EQ(at(t, 816, 16), "1.500000-2.25000");
    EXPECT_EQ(at(t, 832, 15), "sixteen long fo");
    EXPECT_EQ(at(t, 954, 4), "ABCD");
    EXPECT_EQ(at(t, 971, 1), "Z");
    EXPECT_EQ(at(t, 1010, 22), field("sixteen long form xx", 22));
    EXPECT_EQ(at(t, 1110, 60), field("eleven", 30) + field("Operator With A Long Name", 30));
    EXPECT_EQ(at(t, 1590, 40), field("last of 02.00", 40));
    // OrderFlag2 at 1630, then the full OrderText22 at 1631. Its four-character form at 954 is
    // still filled for older readers.
    EXPECT_EQ(at(t, 1630, 7), "TABCDEF");
    EXPECT_EQ(at(t, 1637, 411), std::string(411, ' ')) << "reserved tail";

    struct CodeCase
    {
        char code;
        const char *wire;
    } codes[] = {{'0', "0"}, {'7', "7"}, {'8', "0"}, {'A', "0"}, {'\0', "0"}};
    // Codes '0' and '7' pass unchanged, while '8', a letter and a zero byte are sent as '0'.
    for (const CodeCase &c : codes) {
        rec.Order.CompletionCode = c.code;
        EXPECT_EQ(at(onWire(rec, "03.00"), 800, 1), c.wire) << c.code;
    }
}

TEST(AwnOrderCodec, VehicleFieldsAtTheirOffsets)
{
    AWN_TELEGRAM t = onWire(sampleVehicle(), "03.00");
    using awntest::field;
    EXPECT_EQ(t.DataLength, 1847);
    // The VIN is written behind 15 blanks that belong to no field of the sample, then padded to
    // 25.
    EXPECT_EQ(at(t, 201, 40), std::string(15, ' ') + field("WVWZZZ1JZXW000001", 25));
    EXPECT_EQ(at(t, 321, 14), timeText(kStart));
    // Number 0 in four digits, the character 'P', then one flag left unset as 'F' and VehicleFlag2
    // as 'T'.
    EXPECT_EQ(at(t, 341, 7), "0000PFT");
    EXPECT_EQ(at(t, 425, 8), "20199999");
    EXPECT_EQ(at(t, 443, 6), "abcdeF");
    EXPECT_EQ(at(t, 537, 350), std::string(350, 'x'));
    EXPECT_EQ(at(t, 890, 4), "L4SH");
    EXPECT_EQ(at(t, 898, 6), "123456");
    // VehicleNumber8 as four digits, 0042, followed directly by VehicleChar9.
    EXPECT_EQ(at(t, 986, 5), "00429");
    EXPECT_EQ(at(t, 1189, 16), timeText(kStart + 60) + "FT");
    // VehicleNumber9 as 0007, then VehicleText17 in full. The older field at 890 has only its
    // first four characters.
    EXPECT_EQ(at(t, 1205, 10), "0007L4SHRT");
    EXPECT_EQ(at(t, 1215, 833), std::string(833, ' ')) << "reserved tail";

    AWN_C_CUSTSERV other = sampleOrder();
    other.SubType = '1';
    // Subtype '1' has neither the order nor the vehicle layout, so the order data in the record is
    // not sent.
    EXPECT_EQ(onWire(other, "03.00").DataLength, 0) << "no fields beyond the head";
}

TEST(AwnOrderCodec, RoundTripKeepsTheGroupsOfEachVersion)
{
    // The flags tell which groups the decoder may read. 02.50 lies between two known versions but
    // gets no group at all: versions are matched by their exact text, not by which is newer.
    struct Case
    {
        const char *version;
        bool v175, v200, v300;
    } cases[] = {
        {"03.00", true, true, true},
        {"02.00", true, true, false},
        {"01.75", true, false, false},
        {"01.50", false, false, false},
        {"02.50", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        AWN_C_CUSTSERV sent = sampleOrder();
        AWN_TELEGRAM t = onWire(sent, c.version);
        AWN_C_CUSTSERV got;
        // Filled with a pattern so that any byte the decoder fails to set shows up in the
        // comparison.
        std::memset(&got, 0xA5, sizeof got);
        OrderDecode(&t, &got);

        AWN_C_CUSTSERV expected = sent;
        std::strcpy(expected.Version, c.version);
        AWN_ORDER &o = expected.Order;
        // Each text is cleared before the shorter one goes in. Copying "Operator W" alone would
        // leave the end of the long name behind the terminator, and memcmp would see it.
        if (!c.v200) {
            // The short forms stand in for the long ones.
            std::memset(o.Operator, 0, sizeof o.Operator);
            std::strcpy(o.Operator, "Operator W");
            std::memset(o.OrderText16, 0, sizeof o.OrderText16);
            std::strcpy(o.OrderText16, "sixteen long fo");
            std::memset(o.OrderText30, 0, sizeof o.OrderText30);
            std::memset(o.OrderText43, 0, sizeof o.OrderText43);
        }
        // Without the 03.00 group the flag is off and OrderText22 falls back on its short field,
        // giving "ABCD". That field belongs to the 01.75 group, so older versions leave the text
        // empty.
        if (!c.v300) {
            o.OrderFlag2 = 0;
            std::memset(o.OrderText22, 0, sizeof o.OrderText22);
            if (c.v175)
                std::strcpy(o.OrderText22, "ABCD");
        }
        if (!c.v175) {
            std::memset(o.OrderText17, 0, sizeof o.OrderText17);
            std::memset(o.OrderText26, 0, sizeof o.OrderText26);
        }
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "records differ at byte " << firstDifference(got, expected);
        // Repeats three fields already covered by memcmp, so that a failure shows their values and
        // not just a byte offset.
        EXPECT_STREQ(got.Order.Operator, expected.Order.Operator);
        EXPECT_STREQ(got.Order.OrderText22, expected.Order.OrderText22);
        EXPECT_EQ(got.Order.OrderFlag2, expected.Order.OrderFlag2);
    }

    AWN_C_CUSTSERV vehicle = sampleVehicle();
    AWN_TELEGRAM t = onWire(vehicle, "03.00");
    AWN_C_CUSTSERV got;
    OrderDecode(&t, &got);
    EXPECT_EQ(std::memcmp(&got, &vehicle, sizeof got), 0) << "vehicle records differ at " << firstDifference(got, vehicle);
    // The same vehicle read as 02.00: the text comes from its four-character field and the 03.00
    // number stays 0, while VehicleTime4 belongs to the 02.00 group and survives.
    t = onWire(vehicle, "02.00");
    OrderDecode(&t, &got);
    EXPECT_STREQ(got.Vehicle.VehicleText17, "L4SH");
    EXPECT_EQ(got.Vehicle.VehicleNumber9, 0);
    EXPECT_EQ(got.Vehicle.VehicleTime4, kStart + 60);
}

TEST(AwnOrderCodec, BlankLongFormKeepsTheShortOne)
{
    AWN_TELEGRAM t = onWire(sampleOrder(), "02.00");
    // Blanks the long operator. An unconditional copy of the long field would wipe out the short
    // text decoded before.
    std::memset(t.Data + 1140 - 201, ' ', 30);
    t.Data[1010 - 201] = '\0'; // a zero first character counts as blank too
    AWN_C_CUSTSERV got;
    OrderDecode(&t, &got);
    EXPECT_STREQ(got.Order.Operator, "Operator W");
    EXPECT_STREQ(got.Order.OrderText16, "sixteen long fo");

    // What did not arrive reads as blank fields.
    t = onWire(sampleOrder(), "03.00");
    // 250 characters reach from position 201 to 450. OrderText1 at 201 is inside, DId at 460 and
    // all later fields are not.
    t.DataLength = 250;
    OrderDecode(&t, &got);
    EXPECT_STREQ(got.Order.OrderText1, "first");
    EXPECT_STREQ(got.Order.DId, "");
    // Blank time text reads as -1, unlike the fourteen '1' characters, which stand for time 0.
    EXPECT_EQ(got.Order.StartTime, -1);
    EXPECT_EQ(got.Order.State, ' ');
}

TEST(AwnOrderState, ReadFromStateTimesAndType)
{
    // The stored letter counts only if times and type fit it: 'A' needs a start, no end and a type
    // other than 'D'; 'F', 'I' and 'T' need both times, and 'T' also type 'D'. A contradiction
    // gives 'U', as does a subtype other than '5'. A blank or unknown letter is worked out from
    // the times, so 'x' with both times and type 'D' gives 'T'. Both 0 and -1 mean no time.
    struct Case
    {
        char subtype, state;
        time_t start, end;
        char type;
        char result;
    } cases[] = {
        {'3', 'A', kStart, 0, 'U', 'U'},
        {'5', '!', 0, 0, 'D', '!'},
        {'5', 'A', kStart, 0, 'U', 'A'},
        {'5', 'A', kStart, kNow, 'U', 'U'},
        {'5', 'A', kStart, 0, 'D', 'U'},
        {'5', 'F', kStart, kNow, 'U', 'F'},
        {'5', 'F', kStart, 0, 'U', 'U'},
        {'5', 'I', kStart, kNow, 'I', 'I'},
        {'5', 'I', 0, kNow, 'U', 'U'},
        {'5', 'T', kStart, kNow, 'D', 'T'},
        {'5', 'T', kStart, kNow, 'U', 'U'},
        {'5', ' ', kStart, 0, 'U', 'A'},
        {'5', ' ', kStart, -1, 'U', 'A'},
        {'5', ' ', kStart, kNow, 'U', 'F'},
        {'5', 'x', kStart, kNow, 'D', 'T'},
        {'5', ' ', 0, kNow, 'U', ' '},
        {'5', '\0', -1, 0, 'U', ' '},
    };
    for (const Case &c : cases) {
        AWN_C_CUSTSERV rec = zeroed();
        rec.SubType = c.subtype;
        rec.Type = c.type;
        rec.Order.State = c.state;
        rec.Order.StartTime = c.start;
        rec.Order.EndTime = c.end;
        EXPECT_EQ(AwnGetOrderState(&rec), c.result)
            << c.subtype << " '" << c.state << "' " << c.start << " " << c.end << " " << c.type;
    }
}

TEST(AwnOrderState, SetStampsTimesAndType)
{
    // With a fixed clock the stamped times can be compared exactly. It is global to the library
    // and is reset at the end of the test.
    AwnSetTimeSource(awntest::fixedNow);
    struct Case
    {
        char state;
        time_t start, end;
        char type;
    } cases[] = {
        {' ', 0, 0, 'U'}, {'!', kStart, kNow, 'U'}, {'A', kNow, 0, 'U'},
        {'F', kStart, kNow, 'U'}, {'I', kStart, kNow, 'U'}, {'T', kStart, kNow, 'D'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        AWN_C_CUSTSERV rec = sampleOrder();
        // An end time that no state may keep: it has to be cleared for ' ' and 'A' and replaced by
        // kNow for the others.
        rec.Order.EndTime = 5;
        ASSERT_EQ(AwnSetOrderState(&rec, c.state), 0);
        EXPECT_EQ(rec.Order.State, c.state);
        // 'A' stamps a new start over kStart, ' ' clears it, and the finishing states keep it.
        EXPECT_EQ(rec.Order.StartTime, c.start);
        EXPECT_EQ(rec.Order.EndTime, c.end);
        // Only 'T' changes the type, to 'D', which reading the state back as 'T' depends on.
        EXPECT_EQ(rec.Type, c.type);
        // Going back to ' ' also takes the order away from its device and operator.
        EXPECT_STREQ(rec.Order.DLoc, c.state == ' ' ? "" : "DEV1");
        EXPECT_STREQ(rec.Order.Operator, c.state == ' ' ? "" : "Operator With A Long Name");
        // Whatever was set must be read back as the same letter, so the stamped times and type
        // have to satisfy the checks of AwnGetOrderState.
        EXPECT_EQ(AwnGetOrderState(&rec), c.state);
    }
    AWN_C_CUSTSERV rec = sampleOrder();
    const AWN_C_CUSTSERV before = rec;
    // 'U' is only a result of reading a state. Setting it is refused, and the record stays
    // untouched.
    EXPECT_EQ(AwnSetOrderState(&rec, 'U'), -1);
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    // A record that is not of subtype '5' has no order state to set.
    rec.SubType = '3';
    EXPECT_EQ(AwnSetOrderState(&rec, 'A'), -1);
    AwnSetTimeSource(nullptr);
}

class AwnOrderPeer : public awntest::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openAndGreet());
    }

    // The next telegram the client sends other than a request.
    std::string nextSent()
    {
        // Passes over the client's requests, which start with 'R' and may come at any point
        // between the telegrams under test. A timeout gives an empty string, so check the size
        // before taking parts out of it.
        for (;;) {
            if (!m_peer.waitForTelegrams(m_conn, m_seen + 1, kPeerWaitMs))
                return "";
            std::string telegram = m_peer.telegrams(m_conn)[m_seen++];
            if (telegram[0] != 'R')
                return telegram;
        }
    }

    size_t m_seen = 1; // the open
};

TEST_F(AwnOrderPeer, QueryAnswerAndStateChange)
{
    // A null key and a negative number match no particular order: both fields are filled with
    // asterisks, 10 + 4 = 14.
    ASSERT_EQ(AwnSendOrderQuery(m_handle, nullptr, -5, "HLA"), 0);
    std::string query = nextSent();
    ASSERT_EQ(query.size(), 2048u);
    EXPECT_EQ(query.substr(0, 40), "S03.00" + awntest::field("VYX5", 10) + awntest::field("HLA", 10)
                                       + std::string(14, '1'));
    EXPECT_EQ(query.substr(40, 2), "Q5");
    EXPECT_EQ(query.substr(102, 14), "**************");
    EXPECT_EQ(query.substr(196, 5), "D1847");
    // An index into the whole telegram equals the wire position, so 201 is subtracted only where
    // the data stands alone, as in the answer built below.
    EXPECT_EQ(query.substr(460, 10), awntest::field("HLA", 10));
    EXPECT_EQ(query.substr(480, 10), std::string(10, ' '));

    ASSERT_EQ(AwnSendOrderQueryEx(m_handle, "ORD-7", 3, "HLA", "B-XY 123", "DEV1", "text ten"), 0);
    query = nextSent();
    EXPECT_EQ(query.substr(62, 15), awntest::field("B-XY 123", 15));
    EXPECT_EQ(query.substr(102, 14), awntest::field("ORD-7", 10) + "0003");
    EXPECT_EQ(query.substr(470, 20), awntest::field("text ten", 10) + awntest::field("DEV1", 10));
    // Eleven characters do not fit the ten of the device field. The query is refused and not cut
    // short.
    EXPECT_EQ(AwnSendOrderQueryEx(m_handle, nullptr, 0, nullptr, nullptr, "ELEVENCHARS", nullptr), -1);

    // The manager answers with a new order of version 02.00.
    std::string data(1847, ' ');
    data.replace(460 - 201, 10, awntest::field("HLA", 10));
    // Fourteen '1' characters are a start time of 0. Together with the blank state they make this
    // an order nobody has taken yet.
    data.replace(504 - 201, 14, std::string(14, '1'));
    data.replace(556 - 201, 10, "Short op  ");
    data.replace(666 - 201, 15, awntest::field("B-XY 123", 15));
    data.replace(1140 - 201, 30, awntest::field("The long operator name", 30));
    // Text at the place of the 03.00 group, in an answer that calls itself 02.00. It must not
    // reach OrderText22.
    data.replace(1631 - 201, 6, "IGNORE");
    std::string answer = awntest::dataTelegram('U', '5', 'D', data, "02.00");
    // The key belongs to the head and not to the data, so it is put into the finished telegram.
    answer.replace(102, 10, awntest::field("ORD-7", 10));
    m_peer.answerRequests({answer});
    AWN_C_CUSTSERV rec;
    ASSERT_EQ(AwnReceiveOrder(m_handle, &rec, 5, '1', 0), 0);
    EXPECT_STREQ(rec.Version, "02.00");
    EXPECT_STREQ(rec.Key5, "ORD-7");
    EXPECT_EQ(rec.DataLength, 1847);
    EXPECT_STREQ(rec.Order.DId, "HLA");
    EXPECT_STREQ(rec.Order.OrderKey3, "B-XY 123");
    EXPECT_STREQ(rec.Order.Operator, "The long operator name");
    EXPECT_STREQ(rec.Order.OrderText22, "") << "group 03.00 is not in 02.00";
    EXPECT_EQ(AwnGetOrderState(&rec), ' ');

    // The device takes the order and reports it.
    std::strcpy(rec.Order.DLoc, "DEV1");
    // Must come before the send: it stamps the start time that the telegram is then checked for.
    ASSERT_EQ(AwnSetOrderState(&rec, 'A'), 0);
    ASSERT_EQ(AwnSendOrder(m_handle, &rec), 0);
    std::string sent = nextSent();
    ASSERT_EQ(sent.size(), 2048u);
    // The order arrived as 02.00 but goes out as 03.00.
    EXPECT_EQ(sent.substr(0, 6), "S03.00");
    EXPECT_EQ(sent.substr(26, 16), timeText(kNow) + "U5");
    EXPECT_EQ(sent.substr(480, 10), awntest::field("DEV1", 10));
    EXPECT_EQ(sent.substr(504, 14), timeText(kNow));
    // The order is still running, so its end time goes out as the text for 0.
    EXPECT_EQ(sent.substr(532, 14), std::string(14, '1'));
    EXPECT_EQ(sent[645], 'A');
    // Sending fills in the head of the caller's own record: version, sender, receiver and time now
    // hold what was sent.
    EXPECT_STREQ(rec.Version, "03.00");
    EXPECT_STREQ(rec.Sender, "VYX5");
    EXPECT_STREQ(rec.Receiver, "HLA");
    EXPECT_EQ(rec.Time, kNow);

    // A probe needs no record; a short order reads its missing fields empty.
    EXPECT_EQ(AwnReceiveOrder(m_handle, nullptr, 0, '1', 0), -18);
    // 100 characters of data end at position 300, well before DId at 460 and both operator fields.
    // DataLength still reports the 100 that came.
    m_peer.send(m_conn, awntest::dataTelegram('U', '5', 'D', data.substr(0, 100), "03.00"));
    ASSERT_EQ(AwnReceiveOrder(m_handle, &rec, 5, '1', 0), 0);
    EXPECT_EQ(rec.DataLength, 100);
    EXPECT_STREQ(rec.Order.DId, "");
    EXPECT_STREQ(rec.Order.Operator, "");
}

} // namespace
