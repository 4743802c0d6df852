/*
 * Scales a measured value, settles it on a whole number and refuses whatever an int cannot hold.
 */
#include "storedunits.h"

#include <cmath>
#include <limits>

namespace vyx {

std::optional<int> storedUnits(double value, int scale)
{
    constexpr double kSnap = 0.001;
    const double product = value * scale;
    if (!std::isfinite(product))
        return std::nullopt;
    const double nearest = std::round(product);
    const double units = std::fabs(product - nearest) <= kSnap ? nearest : std::trunc(product);
    // Checked before the cast, because converting an out-of-range double to int is undefined.
    if (units < std::numeric_limits<int>::min() || units > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(units);
}

} // namespace vyx
