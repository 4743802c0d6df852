// Fuzzes the decoding of data telegrams and order records over a 2048-byte
// wire buffer in every data version and both record layouts, and the reading
// of stored telegram records, 8-bit and wide, from the same bytes.
#include "awnfile.h"
#include "awnorder_p.h"
#include "awntelegram_p.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A read cursor over the fuzz input. pos never passes size, because readInput advances it only by
// the clipped count, so size - pos cannot wrap around.
struct Input
{
    const uint8_t *data;
    size_t size;
    size_t pos;
};

int readInput(void *context, void *buffer, int count)
{
    Input *in = static_cast<Input *>(context);
    // A request beyond the end gives a short count, then 0: with 10 bytes of input, reads of 8, 4
    // and 4 return 8, 2 and 0.
    size_t n = std::min(static_cast<size_t>(count), in->size - in->pos);
    std::memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

template <size_t N>
void checkText(const char (&member)[N])
{
    // strnlen stops after N characters, so a member without a terminator yields N and is caught
    // without reading past it.
    if (strnlen(member, N) >= N)
        std::abort();
}

void checkRecord(const AWN_C_CUSTSERV &rec)
{
    checkText(rec.Key3);
    checkText(rec.Text);
    if (rec.SubType == '5') {
        checkText(rec.Order.Operator);
        checkText(rec.Order.OrderText22);
        const char code = rec.Order.CompletionCode;
        // The completion code is held to '0' to '7' only when the record carries data.
        if (rec.DataLength > 0 && (code < '0' || code > '7'))
            std::abort();
    } else if (rec.SubType == '3') {
        checkText(rec.Vehicle.VehicleText15);
        checkText(rec.Vehicle.VehicleText17);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char wire[AWN_BUFFER_SIZE];
    std::memset(wire, ' ', sizeof wire);
    std::memcpy(wire, data, std::min(size, sizeof wire));
    for (const char *version : {"03.00", "02.00", "01.75", "01.50"}) {
        // The input's own subtype runs first, then both record layouts are forced, giving twelve
        // passes per input. wire stays unpatched because wire[41] is read again for each version.
        for (char subtype : {wire[41], '5', '3'}) {
            char copy[AWN_BUFFER_SIZE];
            std::memcpy(copy, wire, sizeof copy);
            // Exactly five characters go to bytes 1 to 5, without a terminator, so byte 6 keeps
            // its input value.
            std::memcpy(copy + 1, version, 5);
            copy[41] = subtype;
            AWN_TELEGRAM t;
            if (TelegramDecode(copy, &t) < 0)
                continue;
            if (t.DataLength < 0 || t.DataLength > 1847)
                std::abort();
            AWN_C_CUSTSERV rec;
            OrderDecode(&t, &rec);
            checkRecord(rec);
            // What was decoded encodes again within the buffer.
            AWN_TELEGRAM back;
            OrderToTelegram(&rec, &back);
            char out[AWN_BUFFER_SIZE];
            TelegramEncode(&back, out);
        }
    }
    Input in = {data, size, 0};
    AWN_C_CUSTSERV rec;
    int rc = AwnReadOrder(&rec, readInput, &in);
    if (rc > 4096)
        std::abort();
    if (rc >= 0)
        checkRecord(rec);
    static wchar_t wide[AWN_BUFFER_SIZE];
    // Rewinds, so the wide reader sees the same bytes as the 8-bit one.
    in.pos = 0;
    if (AwnReadRecordWide(wide, readInput, &in) > 4096)
        std::abort();
    return 0;
}
