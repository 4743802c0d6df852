#pragma once
// Judges a measured beam against its tolerance window. Handed to the report
// code and the workshop-order results code, which never own it. Every query
// only reads, so the report worker and the GUI thread may call them at once.

#include "toleranceresult.h"

class IToleranceChecker
{
public:
    virtual ~IToleranceChecker() = default;

    // Sets the limits and the verdict of `v` (its value is the pitch in
    // percent) when `beamType` has a vertical window; otherwise, and for a
    // null `v`, leaves it untouched. `vehicleType` selects the low-beam
    // window; `rake` and `fogRake` give the nominal inclination in percent.
    // Value and limits are judged rounded to the nearest thousandth, and the
    // limits are set so: a value on a limit at that resolution is out. A live
    // value is judged in its stored form (ToleranceChecker::storedValue).
    virtual void checkVertical(ToleranceValue *v, int beamType, int vehicleType, double rake, double fogRake) const = 0;

    // The same for the horizontal window (`v` holds the yaw in percent);
    // `rightSide` is true for a right headlamp.
    virtual void checkHorizontal(ToleranceValue *v, int beamType, bool rightSide, int vehicleType) const = 0;

    // The allowances of a low-beam, high-beam or (vertical only) fog-light
    // window: below and above the nominal for `vertical`, else the half-width
    // twice. Every other beam type leaves `lower` and `upper` unchanged.
    virtual void getTolerances(int beamType, int vehicleType, bool vertical, double &lower, double &upper) const = 0;
};
