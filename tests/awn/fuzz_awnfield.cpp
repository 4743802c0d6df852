// Fuzzes the field readers over exact-width fields: no reader may read or
// write beyond its field, and what is written reads back the same.
#include "awnfield.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<char> take(const uint8_t *&data, size_t &size, size_t width)
{
    std::vector<char> field(width, ' ');
    size_t n = size < width ? size : width;
    std::memcpy(field.data(), data, n);
    data += n;
    size -= n;
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setenv("TZ", "Europe/Berlin", 0);

    std::vector<char> number = take(data, size, AWN_NUMBER_WIDTH);
    int n = FieldGetNumber(number.data());
    if (n >= 0 || n == -4 || n == -5) {
        char again[AWN_NUMBER_WIDTH];
        if (FieldSetNumber(again, n) != n || FieldGetNumber(again) != n)
            std::abort();
    }

    std::vector<char> time = take(data, size, AWN_TIME_WIDTH);
    time_t t = FieldGetTime(time.data());
    FieldTimeToText(time.data());

    std::vector<char> real = take(data, size, AWN_REAL_WIDTH);
    FieldGetReal(real.data());

    std::vector<char> text = take(data, size, 15);
    char out[16];
    FieldGetString(out, text.data(), 15);
    if (std::strlen(out) > 15)
        std::abort();
    FieldGetPlate(text.data(), out, true);
    FieldGetGroupedText(text.data(), out);

    // A time read back from its own field is the same, but for the hour
    // that a change from summer time makes ambiguous.
    const time_t lastFourDigitYear = 253402300799;
    if (t > 0 && t <= lastFourDigitYear) {
        char again[AWN_TIME_WIDTH];
        FieldSetTime(again, t);
        time_t back = FieldGetTime(again);
        if (back != t && back != t - 3600 && back != t + 3600)
            std::abort();
    }
    return 0;
}
