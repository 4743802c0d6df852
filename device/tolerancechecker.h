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

    void checkVertical(ToleranceValue *v, int beamType, int vehicleType, double rake, double fogRake) override;
    void checkHorizontal(ToleranceValue *v, int beamType, bool rightSide, int vehicleType) override;
    void getTolerances(int beamType, int vehicleType, bool vertical, double &lower, double &upper) override;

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
