// The one conversion of measured values into the history's whole numbers.

#include "storedunits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Case
{
    // Printed when a row fails, as the loop has one EXPECT_EQ for the whole table.
    const char *what;
    double value;
    int scale;
    // std::nullopt marks a value without a whole-number form: not a number, infinite, or outside
    // int once scaled.
    std::optional<int> units;
};

// 0.7f is about 0.69999999 as a double, so times 10 a plain cut would give 6, but the row wants 7.
// 2147484.0 times 1000 passes int's highest value by 353.
const Case kCases[] = {
    {"rake as the float setting carries it", double(0.7f), 10, 7},
    {"rake 1.2", 1.2, 10, 12},
    {"rake cut toward zero", 1.29, 10, 12},
    {"negative rake cut toward zero", -1.29, 10, -12},
    {"pitch as the broker's float carries it", double(-0.9f), 1000, -900},
    {"pitch cut toward zero, not rounded", -1.9996, 1000, -1999},
    {"positive cut toward zero", 1.9996, 1000, 1999},
    {"below one thousandth", -0.0009, 1000, 0},
    {"float lux", double(1234.567f), 1000, 1234567},
    {"the session's unset rake", std::numeric_limits<double>::max(), 10, std::nullopt},
    {"not a number", std::nan(""), 1000, std::nullopt},
    {"infinite", -std::numeric_limits<double>::infinity(), 1000, std::nullopt},
    {"beyond int", 2147484.0, 1000, std::nullopt},
    {"int's lowest", -2147483.648, 1000, std::numeric_limits<int>::min()},
};

TEST(StoredUnits, CutsTowardZeroExceptFloatNoise)
{
    for (const Case &c : kCases)
        EXPECT_EQ(vyx::storedUnits(c.value, c.scale), c.units) << c.what;
}

} // namespace
