#pragma once
// The tolerance windows of the image-processing parameter file "params.xml",
// read once at construction from its three places.

#include "itolerancechecker.h"
#include "toleranceparams.h"

#include <optional>

class ToleranceChecker : public IToleranceChecker
{
public:
    // Reads "../../../ImageProcessing/Data/params.xml" (relative to the working
    // directory), "/vyx/imageprocessing/params.xml" and
    // "/mnt/sdcard/.vyx5/imageprocessing/params.xml" in this order; a later
    // file overrides the values it holds. Missing files are skipped; without
    // any file every window is closed and every check fails.
    ToleranceChecker();

    void checkVertical(ToleranceValue *v, int beamType, int vehicleType, double rake, double fogRake) const override;
    void checkHorizontal(ToleranceValue *v, int beamType, bool rightSide, int vehicleType) const override;
    void getTolerances(int beamType, int vehicleType, bool vertical, double &lower, double &upper) const override;

    // A measured pitch, yaw or lux (percent, lux) as the history stores it:
    // vyx::storedUnits in whole thousandths (-1.9996 gives -1999, a 32-bit
    // float's -0.9 gives -900). Empty when the history cannot store it.
    static std::optional<int> storedThousandths(double value);
    // The stored form of `value` read back: storedThousandths(value) / 1000,
    // NaN (never in tolerance) when it cannot be stored. Callers that judge a
    // live value judge this, so that it gets the verdict the report later
    // gives the stored one.
    static double storedValue(double value);

private:
    struct Window
    {
        double nominal;
        double below;
        double above;
    };

    std::optional<Window> verticalWindow(int beamType, int vehicleType, double rake, double fogRake) const;
    std::optional<Window> horizontalWindow(int beamType, bool rightSide, int vehicleType) const;
    static void apply(ToleranceValue *v, const std::optional<Window> &window);

    ToleranceParams m_params;
};
