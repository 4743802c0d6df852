// Stored telegrams and orders: 8-bit and UTF-16 records through caller
// callbacks.
#include "awnerror.h"
#include "awnfile.h"
#include "awnorder.h"
#include "awntelegram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A byte stream for the callbacks; `limit` cuts what a write takes.
struct Stream
{
    // Shared by both directions: writes append at the end, while reads take from readPos on.
    std::string bytes;
    size_t readPos = 0;
    // Below zero means no limit. Zero or more caps each single write, not the total over several
    // writes.
    int limit = -1;
};

// Hands out what is left when fewer than count bytes remain, and 0 at the end. As n never exceeds
// the remainder, readPos cannot pass the size and the subtraction cannot wrap.
int readStream(void *context, void *buffer, int count)
{
    Stream *s = static_cast<Stream *>(context);
    size_t n = std::min(static_cast<size_t>(count), s->bytes.size() - s->readPos);
    std::memcpy(buffer, s->bytes.data() + s->readPos, n);
    s->readPos += n;
    return static_cast<int>(n);
}

int writeStream(void *context, const void *buffer, int count)
{
    Stream *s = static_cast<Stream *>(context);
    // With limit 2047 a write of 2048 bytes takes only 2047 and reports that, which is how a test
    // plays a full disk.
    int n = s->limit >= 0 && s->limit < count ? s->limit : count;
    s->bytes.append(static_cast<const char *>(buffer), static_cast<size_t>(n));
    return n;
}

// `text` as UTF-16 in either byte order, with or without a byte-order mark.
std::string utf16(const std::string &text, bool bigEndian, bool mark)
{
    std::string out;
    // Splits one 16-bit unit into two bytes. The mark 0xFEFF becomes FE FF in big-endian order and
    // FF FE in little-endian order.
    auto put = [&](unsigned int c) {
        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    if (mark)
        put(0xFEFF);
    // The loop variable must be unsigned: byte 0xE9 has to become the unit 0x00E9, whereas a
    // signed char would be sign-extended and give 0xFFE9.
    for (unsigned char c : text)
        put(c);
    return out;
}

// A data telegram of type 'U', subtype '1' with `data`.
AWN_TELEGRAM dataTelegram(const char *data)
{
    AWN_TELEGRAM t;
    // Clears the fields not set below and also ends Data with a zero, since the text is copied
    // without its terminator.
    std::memset(&t, 0, sizeof t);
    t.Type = 'U';
    t.SubType = '1';
    t.DataKind = 'D';
    t.DataLength = static_cast<int>(std::strlen(data));
    std::memcpy(t.Data, data, std::strlen(data));
    return t;
}

// Starts from zeroed memory because the round trip compares records with memcmp, where unset
// fields and the bytes behind each string count too.
AWN_C_CUSTSERV sampleOrder()
{
    AWN_C_CUSTSERV rec;
    std::memset(&rec, 0, sizeof rec);
    rec.Kind = 'S';
    std::strcpy(rec.Version, "03.00");
    std::strcpy(rec.Sender, "NETMAN");
    rec.Time = 1720000000;
    rec.Type = 'U';
    rec.SubType = '5';
    std::strcpy(rec.Key5, "ORD-1");
    rec.Number = 3;
    rec.DataKind = 'D';
    rec.DataLength = AWN_DATA_MAX;
    std::strcpy(rec.Order.DId, "HLA");
    std::strcpy(rec.Order.Operator, "A rather long operator");
    rec.Order.StartTime = 1719990000;
    rec.Order.State = 'A';
    rec.Order.CompletionCode = '0';
    std::strcpy(rec.Order.OrderText22, "ABCDEF");
    rec.Order.OrderFlag2 = 1;
    return rec;
}

TEST(AwnStoredTelegram, OrderRoundTripInEveryEncoding)
{
    const AWN_C_CUSTSERV rec = sampleOrder();
    Stream written;
    ASSERT_EQ(AwnWriteOrder(&rec, writeStream, &written), 0);
    ASSERT_EQ(written.bytes.size(), 2048u);
    EXPECT_EQ(written.bytes.substr(0, 6), "S03.00");

    // The length is the result expected from the read. It leaves out the byte-order mark: a marked
    // UTF-16 record takes 2 + 4096 bytes from the stream but still reports 4096.
    struct Case
    {
        const char *name;
        std::string bytes;
        int length;
    } cases[] = {
        {"8-bit", written.bytes, 2048},
        {"UTF-16 LE with mark", utf16(written.bytes, false, true), 4096},
        {"UTF-16 BE with mark", utf16(written.bytes, true, true), 4096},
        {"UTF-16 LE", utf16(written.bytes, false, false), 4096},
        {"UTF-16 BE", utf16(written.bytes, true, false), 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stream in;
        // The tail stands for a following record. It must still be unread afterwards, so the
        // reader may not fetch ahead to find out the encoding.
        in.bytes = c.bytes + "next record";
        AWN_C_CUSTSERV got;
        ASSERT_EQ(AwnReadOrder(&got, readStream, &in), c.length);
        // got is not initialised before the read, so this also proves that the read sets the whole
        // record and not only the fields that carry text.
        EXPECT_EQ(std::memcmp(&got, &rec, sizeof got), 0);
        EXPECT_EQ(in.bytes.substr(in.readPos), "next record") << "one record read, no more";
    }
}

TEST(AwnStoredTelegram, OlderVersionsAreShortRecords)
{
    AWN_TELEGRAM t = dataTelegram("12345");
    Stream written;
    ASSERT_EQ(AwnWriteTelegram(&t, writeStream, &written), 0);
    EXPECT_EQ(written.bytes[0], 'S') << "always stored as a data telegram";

    for (const char *version : {"01.75", "01.50", "01.00"}) {
        SCOPED_TRACE(version);
        // A version before 02.00 is stored as 1024 characters, half of the 2048 written for 03.00.
        // The version text sits at characters 1 to 5, right after the kind.
        std::string record = written.bytes.substr(0, 1024);
        record.replace(1, 5, version);
        for (bool wide : {false, true}) {
            Stream in;
            in.bytes = wide ? utf16(record, false, true) : record;
            // Filler behind the record: a reader that took 2048 characters regardless of the
            // version would run into it.
            in.bytes += std::string(wide ? 8 : 4, 'Q');
            AWN_TELEGRAM got;
            ASSERT_EQ(AwnReadTelegram(&got, readStream, &in), wide ? 2048 : 1024);
            EXPECT_STREQ(got.Version, version);
            EXPECT_EQ(std::string(got.Data, 5), "12345");
            // Only the filler is left, so the mark was consumed as well, although the result of
            // 2048 does not count it.
            EXPECT_EQ(in.readPos, in.bytes.size() - (wide ? 8 : 4));
        }
    }

    // Characters beyond 8-bit text become '?'.
    std::string wide = utf16(written.bytes, false, false);
    // Character 201 is the first one of the data, and each takes two bytes. In little-endian order
    // 3A 26 is U+263A, which replaces the '1' of "12345".
    wide[2 * 201] = 0x3A;
    wide[2 * 201 + 1] = 0x26;
    Stream in;
    in.bytes = wide;
    AWN_TELEGRAM got;
    ASSERT_EQ(AwnReadTelegram(&got, readStream, &in), 4096);
    EXPECT_EQ(std::string(got.Data, 5), "?2345");
}

TEST(AwnStoredTelegram, WideFormKeepsEveryCharacter)
{
    // The first data byte lies above 0x7F, so a widening that goes through a signed char would
    // show.
    AWN_TELEGRAM t = dataTelegram("\xE9tude");
    Stream written;
    ASSERT_EQ(AwnWriteTelegram(&t, writeStream, &written), 0);
    std::string older = written.bytes.substr(0, 1024);
    older.replace(1, 5, "01.75");
    // Big-endian here, so the high byte 0x26 comes first. Character 202 is the second of the data,
    // and 0x263A takes the place of the 't'.
    std::string smile = utf16(written.bytes, true, false);
    smile[2 * 202] = 0x26; // a character beyond 8-bit text
    smile[2 * 202 + 1] = 0x3A;

    struct Case
    {
        const char *name;
        std::string bytes;
        int length;
        wchar_t second; // the data's second character
        int characters; // before the blank tail
    } cases[] = {
        {"8-bit", written.bytes, 2048, L't', 2048},
        {"8-bit, older version", older, 1024, L't', 1024},
        {"UTF-16 LE with mark", utf16(written.bytes, false, true), 4096, L't', 2048},
        {"UTF-16 BE", smile, 4096, static_cast<wchar_t>(0x263A), 2048},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stream in;
        in.bytes = c.bytes;
        // Prefilled with zeros, so that the blanks expected after the record can only come from
        // the read itself.
        std::wstring wide(AWN_BUFFER_SIZE, L'\0');
        ASSERT_EQ(AwnReadRecordWide(&wide[0], readStream, &in), c.length);
        EXPECT_EQ(wide.substr(0, 6), c.characters == 1024 ? L"S01.75" : L"S03.00");
        EXPECT_EQ(wide[201], static_cast<wchar_t>(0xE9)) << "8-bit text is widened unsigned";
        EXPECT_EQ(wide[202], c.second);
        // The unused rest of the buffer must be blanks: for the older version that is everything
        // from character 1024 on.
        EXPECT_EQ(wide.substr(static_cast<size_t>(c.characters)), std::wstring(AWN_BUFFER_SIZE - c.characters, L' '));
        EXPECT_EQ(in.readPos, in.bytes.size());
    }

    Stream foreign;
    foreign.bytes = "XX" + written.bytes.substr(2);
    std::wstring wide(AWN_BUFFER_SIZE, L'\0');
    // The wide read refuses a foreign start with the same -46 as the 8-bit read below, and a
    // missing callback with -1.
    EXPECT_EQ(AwnReadRecordWide(&wide[0], readStream, &foreign), -46);
    EXPECT_EQ(AwnReadRecordWide(&wide[0], nullptr, nullptr), -1);
}

TEST(AwnStoredTelegram, BadRecordsGiveErrors)
{
    AWN_TELEGRAM t = dataTelegram("");
    Stream written;
    ASSERT_EQ(AwnWriteTelegram(&t, writeStream, &written), 0);
    std::string badLength = written.bytes;
    // Characters 197 to 200 hold the data length as four digits, just before the data at 201.
    badLength.replace(197, 4, "****");

    // The marked case is cut to 6 characters, which makes 2 + 12 = 14 bytes, as many as the 8-bit
    // header-only case. Both end with -16 because the stream stops before the record is complete.
    struct Case
    {
        const char *name;
        std::string bytes;
        int result;
    } cases[] = {
        {"foreign format", "XX" + written.bytes.substr(2), -46},
        {"8-bit other than S0", "S1" + written.bytes.substr(2), -46},
        {"shorter than a header", written.bytes.substr(0, 13), -16},
        {"header only", written.bytes.substr(0, 14), -16},
        {"mark and header only", utf16(written.bytes.substr(0, 6), true, true), -16},
        {"no valid data length", badLength, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stream in;
        in.bytes = c.bytes;
        AWN_TELEGRAM got;
        EXPECT_EQ(AwnReadTelegram(&got, readStream, &in), c.result);
        AWN_C_CUSTSERV rec;
        // Rewinds the stream so that the order reader sees the same bytes; both readers must agree
        // on the error.
        in.readPos = 0;
        EXPECT_EQ(AwnReadOrder(&rec, readStream, &in), c.result);
    }
    AWN_TELEGRAM got;
    EXPECT_EQ(AwnReadTelegram(&got, nullptr, nullptr), -1);

    EXPECT_EQ(AwnWriteTelegram(&t, nullptr, nullptr), -1);
    Stream cut;
    // One byte less than a record, so the write callback reports a short count and the result is
    // -21.
    cut.limit = 2047;
    EXPECT_EQ(AwnWriteTelegram(&t, writeStream, &cut), -21);
    // One more than the 1847 characters that fit between position 201 and the end at 2048. The
    // length is checked before any output, so the stream stays empty.
    t.DataLength = 1848;
    Stream none;
    EXPECT_EQ(AwnWriteTelegram(&t, writeStream, &none), -1);
    EXPECT_TRUE(none.bytes.empty());
}

} // namespace
