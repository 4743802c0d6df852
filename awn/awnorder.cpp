/*
 * Converts order and vehicle-data records to and from the fixed-width fields of a data telegram,
 * and sends, receives and queries such records. Two compile-time tables, one per layout, give each
 * wire field its position, kind, first data version and record member; encoding and decoding walk
 * the same table, which the subtype selects. Sending goes from record through OrderToTelegram and
 * OrderEncode to AwnSendData, receiving from AwnReceive through OrderDecode back to a record. The
 * two state functions at the end work on a record alone and agree on how State, Type, StartTime
 * and EndTime belong together.
 */
#include "awnorder_p.h"

#include "awnassert.h"
#include "awnerror.h"
#include "awnfield.h"
#include "awnseams.h"
#include "awntelegram_p.h"

#include <cstring>

namespace {

// Wire field kinds of the record layouts. `Code` is the completion code:
// a character '0'..'7', anything else going and coming as '0'.
enum class Kind { Text, Time, Number, Real, Flag, Char, Code };

// The data versions that carry a row: base always, the others from the
// version of that name on.
enum Group { Base, V175, V200, V300 };

// A member with two fields: the short one of the older layout and the long
// one added later, which wins on receive unless it is blank.
enum class Link { None, Short, Long };

// One wire field of a layout and the record member it maps to. Encoding and
// decoding both run over these rows, so bytes and members cannot diverge.
struct Row
{
    int pos;   // position in the whole telegram; the data begins at 201
    int width;
    Kind kind;
    Group group;
    Link link;
    size_t offset; // of the member in its variant
    size_t size;   // of the member
};

// Offset and size are taken from the member itself, so a changed struct reaches the table by
// itself and layoutValid can hold the member against the field at build time.
#define ORDER_ROW(pos, width, kind, group, link, member)                                             \
    Row { pos, width, Kind::kind, group, Link::link, offsetof(AWN_ORDER, member), sizeof(AWN_ORDER::member) }
#define VEHICLE_ROW(pos, width, kind, group, link, member)                                           \
    Row { pos, width, Kind::kind, group, Link::link, offsetof(AWN_VEHICLE, member), sizeof(AWN_VEHICLE::member) }

// Order layout, subtype '5'.
constexpr Row kOrderRows[] = {
    ORDER_ROW(201, 10, Text, Base, None, OrderText1),
    ORDER_ROW(211, 30, Text, Base, None, OrderText2),
    ORDER_ROW(241, 30, Text, Base, None, OrderText3),
    ORDER_ROW(271, 30, Text, Base, None, OrderText4),
    ORDER_ROW(301, 9, Text, Base, None, OrderText5),
    ORDER_ROW(310, 30, Text, Base, None, OrderText6),
    ORDER_ROW(340, 20, Text, Base, None, OrderText7),
    ORDER_ROW(360, 20, Text, Base, None, OrderText8),
    ORDER_ROW(380, 80, Text, Base, None, OrderText9),
    ORDER_ROW(460, 10, Text, Base, None, DId),
    ORDER_ROW(470, 10, Text, Base, None, OrderText10),
    ORDER_ROW(480, 10, Text, Base, None, DLoc),
    ORDER_ROW(490, 14, Time, Base, None, OrderTime1),
    ORDER_ROW(504, 14, Time, Base, None, StartTime),
    ORDER_ROW(518, 14, Time, Base, None, OrderTime3),
    ORDER_ROW(532, 14, Time, Base, None, EndTime),
    ORDER_ROW(546, 10, Text, Base, Short, OrderText11),
    ORDER_ROW(556, 10, Text, Base, Short, Operator),
    ORDER_ROW(566, 79, Text, Base, None, OrderText12),
    ORDER_ROW(645, 1, Char, Base, None, State),
    ORDER_ROW(646, 10, Text, Base, None, OrderKey1),
    ORDER_ROW(656, 10, Text, Base, None, OrderKey2),
    ORDER_ROW(666, 15, Text, Base, None, OrderKey3),
    ORDER_ROW(681, 25, Text, Base, None, OrderKey4),
    ORDER_ROW(706, 10, Text, Base, None, OrderKey5),
    ORDER_ROW(716, 20, Text, Base, None, OrderText13),
    ORDER_ROW(736, 40, Text, Base, None, OrderText14),
    ORDER_ROW(776, 10, Text, Base, None, OrderText15),
    ORDER_ROW(786, 14, Time, Base, None, OrderTime5),
    ORDER_ROW(800, 1, Code, Base, None, CompletionCode),
    ORDER_ROW(801, 1, Flag, Base, None, CompletionFlag),
    ORDER_ROW(802, 14, Time, Base, None, OrderTime6),
    ORDER_ROW(816, 8, Real, Base, None, OrderValue1),
    ORDER_ROW(824, 8, Real, Base, None, OrderValue2),
    ORDER_ROW(832, 15, Text, Base, Short, OrderText16),
    ORDER_ROW(847, 50, Text, V175, None, OrderText17),
    ORDER_ROW(897, 6, Text, V175, None, OrderText18),
    ORDER_ROW(903, 18, Text, V175, None, OrderText19),
    ORDER_ROW(921, 30, Text, V175, None, OrderText20),
    ORDER_ROW(951, 3, Text, V175, None, OrderText21),
    ORDER_ROW(954, 4, Text, V175, Short, OrderText22),
    ORDER_ROW(958, 4, Text, V175, None, OrderText23),
    ORDER_ROW(962, 6, Text, V175, None, OrderText24),
    ORDER_ROW(968, 3, Text, V175, None, OrderText25),
    ORDER_ROW(971, 1, Text, V175, None, OrderText26),
    ORDER_ROW(972, 13, Text, V175, None, OrderText27),
    ORDER_ROW(985, 10, Text, V175, None, OrderText28),
    ORDER_ROW(995, 15, Text, V175, None, OrderText29),
    ORDER_ROW(1010, 22, Text, V200, Long, OrderText16),
    ORDER_ROW(1032, 18, Text, V200, None, OrderText30),
    ORDER_ROW(1050, 40, Text, V200, None, OrderText31),
    ORDER_ROW(1090, 10, Text, V200, None, OrderText32),
    ORDER_ROW(1100, 10, Text, V200, None, OrderText33),
    ORDER_ROW(1110, 30, Text, V200, Long, OrderText11),
    ORDER_ROW(1140, 30, Text, V200, Long, Operator),
    ORDER_ROW(1170, 20, Text, V200, None, OrderText34),
    ORDER_ROW(1190, 20, Text, V200, None, OrderText35),
    ORDER_ROW(1210, 100, Text, V200, None, OrderText36),
    ORDER_ROW(1310, 100, Text, V200, None, OrderText37),
    ORDER_ROW(1410, 20, Text, V200, None, OrderText38),
    ORDER_ROW(1430, 40, Text, V200, None, OrderText39),
    ORDER_ROW(1470, 40, Text, V200, None, OrderText40),
    ORDER_ROW(1510, 40, Text, V200, None, OrderText41),
    ORDER_ROW(1550, 40, Text, V200, None, OrderText42),
    ORDER_ROW(1590, 40, Text, V200, None, OrderText43),
    ORDER_ROW(1630, 1, Flag, V300, None, OrderFlag2),
    ORDER_ROW(1631, 6, Text, V300, Long, OrderText22),
};
// The last row starts at 1631 and is 6 wide, which gives 1637. A row added at the end must move
// this value too, or the static_assert stops the build.
constexpr int kOrderEnd = 1637; // the reserved tail follows

// Vehicle-data layout, subtype '3'.
constexpr Row kVehicleRows[] = {
    VEHICLE_ROW(201, 15, Text, Base, None, VehicleText1),
    VEHICLE_ROW(216, 25, Text, Base, None, VIN),
    VEHICLE_ROW(241, 10, Text, Base, None, KbaNr),
    VEHICLE_ROW(251, 20, Text, Base, None, Manufacturer),
    VEHICLE_ROW(271, 40, Text, Base, None, Model),
    VEHICLE_ROW(311, 10, Text, Base, None, Mileage),
    VEHICLE_ROW(321, 14, Time, Base, None, VehicleTime1),
    VEHICLE_ROW(335, 6, Text, Base, None, VehicleText7),
    VEHICLE_ROW(341, 4, Number, Base, None, VehicleNumber1),
    VEHICLE_ROW(345, 1, Char, Base, None, VehicleChar1),
    VEHICLE_ROW(346, 1, Flag, Base, None, VehicleFlag1),
    VEHICLE_ROW(347, 1, Flag, Base, None, VehicleFlag2),
    VEHICLE_ROW(348, 6, Text, Base, None, VehicleText8),
    VEHICLE_ROW(354, 18, Text, Base, None, EngineCode),
    VEHICLE_ROW(372, 15, Text, Base, None, VehicleText10),
    VEHICLE_ROW(387, 10, Text, Base, None, VehicleText11),
    VEHICLE_ROW(397, 14, Time, Base, None, VehicleTime2),
    VEHICLE_ROW(411, 14, Time, Base, None, VehicleTime3),
    VEHICLE_ROW(425, 4, Number, Base, None, YearFrom),
    VEHICLE_ROW(429, 4, Number, Base, None, YearTo),
    VEHICLE_ROW(433, 6, Text, Base, None, VehicleText12),
    VEHICLE_ROW(439, 4, Text, Base, None, VehicleText13),
    VEHICLE_ROW(443, 1, Char, Base, None, VehicleChar2),
    VEHICLE_ROW(444, 1, Char, Base, None, VehicleChar3),
    VEHICLE_ROW(445, 1, Char, Base, None, VehicleChar4),
    VEHICLE_ROW(446, 1, Char, Base, None, VehicleChar5),
    VEHICLE_ROW(447, 1, Char, Base, None, VehicleChar6),
    VEHICLE_ROW(448, 1, Flag, Base, None, VehicleFlag3),
    VEHICLE_ROW(449, 4, Number, Base, None, VehicleNumber4),
    VEHICLE_ROW(453, 4, Number, Base, None, VehicleNumber5),
    VEHICLE_ROW(457, 80, Text, Base, None, VehicleText14),
    VEHICLE_ROW(537, 350, Text, Base, None, VehicleText15),
    VEHICLE_ROW(887, 3, Text, V175, None, VehicleText16),
    VEHICLE_ROW(890, 4, Text, V175, Short, VehicleText17),
    VEHICLE_ROW(894, 4, Text, V175, None, VehicleText18),
    VEHICLE_ROW(898, 6, Text, V175, None, TecDocId),
    VEHICLE_ROW(904, 3, Text, V175, None, VehicleText20),
    VEHICLE_ROW(907, 30, Text, V175, None, VehicleText21),
    VEHICLE_ROW(937, 1, Flag, V175, None, VehicleFlag4),
    VEHICLE_ROW(938, 6, Text, V175, None, VehicleText22),
    VEHICLE_ROW(944, 6, Text, V175, None, VehicleText23),
    VEHICLE_ROW(950, 6, Text, V175, None, VehicleText24),
    VEHICLE_ROW(956, 1, Char, V175, None, VehicleChar7),
    VEHICLE_ROW(957, 4, Number, V175, None, VehicleNumber6),
    VEHICLE_ROW(961, 1, Char, V175, None, VehicleChar8),
    VEHICLE_ROW(962, 20, Text, V175, None, VehicleText25),
    VEHICLE_ROW(982, 4, Number, V175, None, VehicleNumber7),
    VEHICLE_ROW(986, 4, Number, V175, None, VehicleNumber8),
    VEHICLE_ROW(990, 1, Char, V175, None, VehicleChar9),
    VEHICLE_ROW(991, 18, Text, V200, None, VehicleText26),
    VEHICLE_ROW(1009, 10, Text, V200, None, VehicleText27),
    VEHICLE_ROW(1019, 20, Text, V200, None, VehicleText28),
    VEHICLE_ROW(1039, 10, Text, V200, None, VehicleText29),
    VEHICLE_ROW(1049, 20, Text, V200, None, VehicleText30),
    VEHICLE_ROW(1069, 10, Text, V200, None, VehicleText31),
    VEHICLE_ROW(1079, 20, Text, V200, None, VehicleText32),
    VEHICLE_ROW(1099, 40, Text, V200, None, VehicleText33),
    VEHICLE_ROW(1139, 20, Text, V200, None, VehicleText34),
    VEHICLE_ROW(1159, 30, Text, V200, None, VehicleText35),
    VEHICLE_ROW(1189, 14, Time, V200, None, VehicleTime4),
    VEHICLE_ROW(1203, 1, Flag, V200, None, VehicleFlag5),
    VEHICLE_ROW(1204, 1, Flag, V200, None, VehicleFlag6),
    VEHICLE_ROW(1205, 4, Number, V300, None, VehicleNumber9),
    VEHICLE_ROW(1209, 6, Text, V300, Long, VehicleText17),
};
constexpr int kVehicleEnd = 1215;

#undef ORDER_ROW
#undef VEHICLE_ROW

// Bytes a member needs for a field of this kind. Text takes one more than its width for the
// terminating zero, so a field of 30 needs 31; Char and Code are a single character without one.
constexpr size_t memberSize(Kind kind, int width)
{
    switch (kind) {
    case Kind::Text:
        return static_cast<size_t>(width) + 1;
    case Kind::Time:
        return sizeof(time_t);
    case Kind::Number:
    case Kind::Flag:
        return sizeof(int);
    case Kind::Real:
        return sizeof(double);
    default:
        return 1;
    }
}

// The width a kind prescribes on the wire. Text has none of its own and gives back the row's
// width, so the comparison in layoutValid can only fail for the other kinds.
constexpr int kindWidth(Kind kind, int width)
{
    switch (kind) {
    case Kind::Time:
        return AWN_TIME_WIDTH;
    case Kind::Number:
        return AWN_NUMBER_WIDTH;
    case Kind::Real:
        return AWN_REAL_WIDTH;
    case Kind::Flag:
    case Kind::Char:
    case Kind::Code:
        return 1;
    default:
        return width;
    }
}

// A layout is sound when its rows lie side by side from the data's start to
// `end`, in groups that never go back, each field as wide as its kind and its
// member large enough for it (a linked member sized for the long field).
template <size_t N>
constexpr bool layoutValid(const Row (&rows)[N], int end, size_t variantSize)
{
    // Both tables begin at 201, so the static_asserts below also hold AWN_DATA_HEAD_SIZE to that
    // value.
    int pos = AWN_DATA_HEAD_SIZE;
    Group group = Base;
    for (const Row &r : rows) {
        // Each row must start where the one before ended: position 201 with width 10 demands 211
        // next. A gap, an overlap or a mistyped width ends the check here.
        if (r.pos != pos || r.group < group || r.width != kindWidth(r.kind, r.width))
            return false;
        if (r.offset + r.size > variantSize)
            return false;
        const size_t need = memberSize(r.kind, r.width);
        // An unlinked member must match its field exactly. A linked one serves two Text fields and
        // need only be large enough for each: OrderText16 has fields of 15 and 22 characters, so
        // it must hold at least 23 bytes, which is more than the 16 its short row needs.
        if (r.link == Link::None ? r.size != need : (r.kind != Kind::Text || r.size < need))
            return false;
        pos += r.width;
        group = r.group;
    }
    // The rows must also end within the largest data part, because OrderEncode writes them all
    // into a buffer of AWN_DATA_SIZE bytes.
    return pos == end && end <= AWN_DATA_HEAD_SIZE + AWN_DATA_MAX;
}

// A table that disagrees with its struct stops the build here instead of shifting fields on the
// wire.
static_assert(layoutValid(kOrderRows, kOrderEnd, sizeof(AWN_ORDER)), "order layout");
static_assert(layoutValid(kVehicleRows, kVehicleEnd, sizeof(AWN_VEHICLE)), "vehicle-data layout");

// A view of one static table. Without a layout, rows is null and count is 0, so a loop over it
// does nothing and callers test rows to tell the case apart.
struct Layout
{
    const Row *rows;
    size_t count;
};

// The layout of a subtype; none for records other than orders and vehicle
// data.
Layout layoutOf(const AWN_C_CUSTSERV *rec)
{
    if (rec->SubType == '5')
        return {kOrderRows, sizeof kOrderRows / sizeof kOrderRows[0]};
    if (rec->SubType == '3')
        return {kVehicleRows, sizeof kVehicleRows / sizeof kVehicleRows[0]};
    return {nullptr, 0};
}

// The newest group that a data version carries.
Group groupOf(const char *version)
{
    // Versions are compared as whole strings, not by order: a text that matches none of the three,
    // a later version included, gets the base rows only. A new version needs its own line here and
    // its own group after V300.
    if (std::strcmp(version, "03.00") == 0)
        return V300;
    if (std::strcmp(version, "02.00") == 0)
        return V200;
    if (std::strcmp(version, "01.75") == 0)
        return V175;
    return Base;
}

char completionCode(char c)
{
    return c >= '0' && c <= '7' ? c : '0';
}

// T has to be the type that belongs to the row's kind: time_t for Time, int for Number and Flag,
// double for Real, char for Char and Code. layoutValid compares sizes only and would not notice a
// member of another type with the same size.
template <typename T>
T &memberAt(char *variant, const Row &r)
{
    return *reinterpret_cast<T *>(variant + r.offset);
}

template <typename T>
const T &memberAt(const char *variant, const Row &r)
{
    return *reinterpret_cast<const T *>(variant + r.offset);
}

// Writes one member into its field. Text copies neither a terminating zero nor padding, so the
// field must have been cleared before, as OrderEncode does for the whole data part.
void encodeRow(const char *variant, const Row &r, char *field)
{
    switch (r.kind) {
    case Kind::Text: {
        // Bounded by the member: a record filled by hand may lack its zero.
        const char *text = variant + r.offset;
        size_t n = strnlen(text, r.size);
        // Text longer than the field is cut. A linked member goes out twice this way: 22
        // characters in OrderText16 fill the long field at 1010, while the short field at 832 gets
        // the first 15.
        std::memcpy(field, text, n < static_cast<size_t>(r.width) ? n : static_cast<size_t>(r.width));
        break;
    }
    case Kind::Time:
        FieldSetTime(field, memberAt<time_t>(variant, r));
        break;
    case Kind::Number:
        FieldSetNumber(field, memberAt<int>(variant, r));
        break;
    case Kind::Real:
        FieldSetReal(field, memberAt<double>(variant, r));
        break;
    case Kind::Flag:
        *field = FieldSetFlag(memberAt<int>(variant, r) != 0);
        break;
    case Kind::Char:
        *field = FieldSetChar(memberAt<char>(variant, r));
        break;
    case Kind::Code:
        *field = completionCode(memberAt<char>(variant, r));
        break;
    }
}

// Reads one field into its member. Rows must be decoded in table order, because a Long row relies
// on its Short row having filled the shared member already.
void decodeRow(char *variant, const Row &r, const char *field)
{
    switch (r.kind) {
    case Kind::Text:
        // Only the first character decides whether the long field counts as blank. If it holds
        // text, it replaces what the short row stored.
        if (r.link == Link::Long && (field[0] == ' ' || field[0] == '\0'))
            break; // the short form stays
        TelegramGetText(variant + r.offset, r.size, field, r.width);
        break;
    case Kind::Time:
        memberAt<time_t>(variant, r) = FieldGetTime(field);
        break;
    case Kind::Number:
        memberAt<int>(variant, r) = FieldGetNumber(field);
        break;
    case Kind::Real:
        memberAt<double>(variant, r) = FieldGetReal(field);
        break;
    case Kind::Flag:
        // Reduced to 0 or 1, so a decoded flag can be compared directly.
        memberAt<int>(variant, r) = FieldGetFlag(*field) ? 1 : 0;
        break;
    case Kind::Char:
        memberAt<char>(variant, r) = FieldGetChar(*field);
        break;
    case Kind::Code:
        memberAt<char>(variant, r) = completionCode(*field);
        break;
    }
}

// The variant's members as bytes; both variants begin at the same place.
char *variantOf(AWN_C_CUSTSERV *rec)
{
    return reinterpret_cast<char *>(&rec->Order);
}

const char *variantOf(const AWN_C_CUSTSERV *rec)
{
    return reinterpret_cast<const char *>(&rec->Order);
}

// The width leaves out the terminating zero, hence the "sizeof - 1" at the callers. NULL means
// "not given" and fits.
bool fits(const char *text, size_t width)
{
    return !text || std::strlen(text) <= width;
}

// Copies without a bound, so the text must have passed fits() for this member first. With NULL the
// member keeps what it held.
void copyIfGiven(char *member, const char *text)
{
    if (text)
        std::strcpy(member, text);
}

} // namespace

// Fills `data`, which must have AWN_DATA_SIZE bytes, and returns the data length: the full
// AWN_DATA_MAX for both layouts, however little is set, and 0 for another subtype. The rows of
// every group are written whatever the record's Version says; only decoding goes by version.
int OrderEncode(const AWN_C_CUSTSERV *rec, char *data)
{
    FieldClear(data, AWN_DATA_SIZE);
    Layout layout = layoutOf(rec);
    for (size_t i = 0; i < layout.count; ++i) {
        const Row &r = layout.rows[i];
        // Row positions count from the start of the telegram, so the head is taken off: position
        // 211 becomes data byte 10.
        encodeRow(variantOf(rec), r, data + r.pos - AWN_DATA_HEAD_SIZE);
    }
    return layout.rows ? AWN_DATA_MAX : 0;
}

void OrderDecode(const AWN_TELEGRAM *t, AWN_C_CUSTSERV *rec)
{
    std::memset(rec, 0, sizeof *rec);
    // Both structs must begin with the same AWN_HEAD_SIZE bytes. The copy has to come first, since
    // layoutOf and groupOf read SubType and Version from the record; it also leaves a telegram
    // without data or of another subtype with its head filled in.
    std::memcpy(rec, t, AWN_HEAD_SIZE);
    Layout layout = layoutOf(rec);
    if (!layout.rows || t->DataLength <= 0)
        return;
    // Fields beyond what arrived read as empty.
    char data[AWN_DATA_SIZE];
    FieldClear(data, AWN_DATA_SIZE);
    // The length is capped to keep the copy inside the buffer. A field may arrive in part: with
    // 500 data bytes, OrderKey4 at 681 (data byte 480) gets its first 20 characters and the rest
    // stays as FieldClear left it.
    std::memcpy(data, t->Data, static_cast<size_t>(t->DataLength < AWN_DATA_MAX ? t->DataLength : AWN_DATA_MAX));
    const Group newest = groupOf(rec->Version);
    for (size_t i = 0; i < layout.count; ++i) {
        const Row &r = layout.rows[i];
        // For "02.00" this takes Base, V175 and V200. Members that belong only to skipped rows
        // keep the zeros from the memset.
        if (r.group <= newest)
            decodeRow(variantOf(rec), r, data + r.pos - AWN_DATA_HEAD_SIZE);
    }
}

// DataKind is set after the head is copied, so what the record holds there does not count. A
// subtype without a layout becomes a telegram of data length 0.
void OrderToTelegram(const AWN_C_CUSTSERV *rec, AWN_TELEGRAM *t)
{
    std::memset(t, 0, sizeof *t);
    std::memcpy(t, rec, AWN_HEAD_SIZE);
    t->DataKind = 'D';
    t->DataLength = OrderEncode(rec, t->Data);
}

int AwnSendOrder(int handle, AWN_C_CUSTSERV *rec)
{
    AWN_ASSERT_RET(rec != nullptr, "AwnSendOrder: rec != NULL", -AWN_E_PARAM);
    AWN_TELEGRAM t;
    OrderToTelegram(rec, &t);
    int rc = AwnSendData(handle, &t);
    // These members are copied back whatever the result, so after a failed send too the record
    // shows the values the telegram held when AwnSendData returned.
    std::memcpy(rec->Version, t.Version, sizeof rec->Version);
    std::memcpy(rec->Sender, t.Sender, sizeof rec->Sender);
    std::memcpy(rec->Receiver, t.Receiver, sizeof rec->Receiver);
    rec->Time = t.Time;
    return rc;
}

// With a timeout of 0 the call only passes on the result of AwnReceive: `rec` is neither checked
// nor written and may be NULL, and the telegram is dropped. Otherwise `rec` is filled only for
// result 0 and is all zeros after any other.
int AwnReceiveOrder(int handle, AWN_C_CUSTSERV *rec, int timeoutSec, char requestChar, time_t requestTime)
{
    AWN_TELEGRAM t;
    if (timeoutSec == 0)
        return AwnReceive(handle, &t, 0, requestChar, requestTime);
    AWN_ASSERT_RET(rec != nullptr, "AwnReceiveOrder: rec != NULL", -AWN_E_PARAM);
    // Zeroed whatever comes: callers compare records as one block.
    std::memset(rec, 0, sizeof *rec);
    int rc = AwnReceive(handle, &t, timeoutSec, requestChar, requestTime);
    if (rc == 0)
        OrderDecode(&t, rec);
    return rc;
}

int AwnSendOrderQuery(int handle, const char *orderKey, int number, const char *did)
{
    return AwnSendOrderQueryEx(handle, orderKey, number, did, nullptr, nullptr, nullptr);
}

// Sends an order record of type 'Q' whose given texts are the query's terms; a NULL text leaves
// its member empty, except for the order key.
int AwnSendOrderQueryEx(int handle, const char *orderKey, int number, const char *did, const char *key3,
                        const char *dloc, const char *text10)
{
    AWN_C_CUSTSERV rec;
    std::memset(&rec, 0, sizeof rec);
    // All texts are checked before the first copy, so one that is too long sends nothing. DId
    // takes 10 characters in its 11 bytes; an eleventh gives -AWN_E_PARAM.
    if (!fits(orderKey, sizeof rec.Key5 - 1) || !fits(did, sizeof rec.Order.DId - 1)
        || !fits(key3, sizeof rec.Key3 - 1) || !fits(dloc, sizeof rec.Order.DLoc - 1)
        || !fits(text10, sizeof rec.Order.OrderText10 - 1))
        return -AWN_E_PARAM;
    rec.Time = 0;
    rec.Type = 'Q';
    rec.SubType = '5';
    rec.DataKind = 'D';
    rec.Number = number;
    // Ten asterisks take the place of a NULL key; an empty string is sent as it is. The literal
    // does not pass through fits(), so Key5 must keep room for 11 bytes.
    std::strcpy(rec.Key5, orderKey ? orderKey : "**********");
    copyIfGiven(rec.Key3, key3);
    copyIfGiven(rec.Order.DId, did);
    copyIfGiven(rec.Order.DLoc, dloc);
    copyIfGiven(rec.Order.OrderText10, text10);
    return AwnSendOrder(handle, &rec);
}

// Returns the stored State only where the times and Type bear it out, and 'U' where they
// contradict it, as well as for NULL or a record that is no order. '!' is returned without looking
// at either.
char AwnGetOrderState(const AWN_C_CUSTSERV *rec)
{
    AWN_ASSERT_RET(rec != nullptr, "AwnGetOrderState: rec != NULL", 'U');
    if (rec->SubType != '5')
        return 'U';
    const AWN_ORDER &o = rec->Order;
    const bool started = o.StartTime > 0;
    const bool ended = o.EndTime > 0;
    const bool typeD = rec->Type == 'D';
    switch (o.State) {
    case '!':
        return '!';
    case 'A':
        // The end must be exactly 0 here: a negative EndTime does not count as ended, yet it is no
        // running order either and gives 'U'.
        return started && o.EndTime == 0 && !typeD ? 'A' : 'U';
    case 'F':
    case 'I':
        return started && ended && !typeD ? o.State : 'U';
    case 'T':
        return started && ended && typeD ? 'T' : 'U';
    // Without one of the states above, the answer comes from the times: no start gives ' ' even if
    // an end is set, a start alone gives 'A', and both give 'T' for type 'D' or else 'F'.
    default:
        if (o.StartTime < 1)
            return ' ';
        return ended ? (typeD ? 'T' : 'F') : 'A';
    }
}

// Sets State together with the times and Type that AwnGetOrderState expects for it. A refused call
// leaves the record untouched, because the check comes before the first change.
int AwnSetOrderState(AWN_C_CUSTSERV *rec, char state)
{
    AWN_ASSERT_RET(rec != nullptr, "AwnSetOrderState: rec != NULL", -AWN_E_PARAM);
    // strchr also finds the terminating zero of its string, so a state of '\0' needs the test of
    // its own.
    if (rec->SubType != '5' || !state || !std::strchr(" !AFIT", state))
        return -AWN_E_PARAM;
    AWN_ORDER &o = rec->Order;
    const time_t now = AwnNow();
    // Back to not started: without the cleared times AwnGetOrderState would still derive 'A' or
    // 'F' from them.
    switch (state) {
    case ' ':
        o.StartTime = 0;
        o.EndTime = 0;
        std::memset(o.DLoc, 0, sizeof o.DLoc);
        std::memset(o.Operator, 0, sizeof o.Operator);
        break;
    case 'A':
        o.StartTime = now;
        o.EndTime = 0;
        break;
    // '!', 'F', 'I' and 'T' stamp only the end. StartTime must already be set, normally by an
    // earlier 'A'; without it 'F', 'I' and 'T' read back as 'U'.
    default:
        o.EndTime = now;
        break;
    }
    o.State = state;
    // 'T' is the one state that goes with type 'D'. Setting any other state turns the type back to
    // 'U', and with 'D' left in place 'A', 'F' and 'I' would read back as 'U'.
    rec->Type = state == 'T' ? 'D' : 'U';
    return 0;
}
