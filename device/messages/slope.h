#pragma once
// The one conversion of a slope between units: image processing's results
// carry both, and reports and result files show the angle.

#include <cmath>

// A deviation in percent of the distance (a slope) as an angle in arc
// minutes.
inline double percentToArcMinutes(double percent)
{
    return std::atan(percent / 100.0) * 180.0 / 3.141592653589793 * 60.0;
}
