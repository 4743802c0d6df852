#pragma once
// The tolerance windows of the image-processing parameter file, in percent.
// "X" is the horizontal half-width of a window, "YTop" the allowance above and
// "YBottom" the allowance below the nominal position.

#include <array>

struct ToleranceParams
{
    enum Index {
        LowBeamPcNarrowX = 0,
        LowBeamPcNarrowYTop,
        LowBeamPcNarrowYBottom,
        LowBeamPcX,
        LowBeamPcYTop,
        LowBeamPcYBottom,
        LowBeamNonPcX,
        LowBeamNonPcYTop,
        LowBeamNonPcYBottom,
        LowBeamX,
        LowBeamYTop,
        LowBeamYBottom,
        HighBeamX,
        HighBeamYTop,
        HighBeamYBottom,
        FogLampYTop,
        FogLampYBottom,
        VhdgVwX,
        VhdgVwYTop,
        VhdgVwYBottom,
        VhdgDaimlerX,
        VhdgDaimlerYTop,
        VhdgDaimlerYBottom,
        VhdgBmwX,
        VhdgAudiX,
        VhdgAudi2X,
        VhdgFordX,
        VhdgFord2X,
        VhdgPeugeotX,
        SpotlightBmwX,
        SpotlightBmwYTop,
        SpotlightBmwYBottom,
        VhdgTeslaX,
        VhdgTeslaYTop,
        VhdgTeslaYBottom,
        SpotlightBmwGoalY, // vertical goal of the BMW spot light
        GoalX,             // horizontal goal of the Ford2 and Peugeot/Renault beams
        Count
    };

    // Zero until a parameter file sets a value: a zero-width window accepts nothing.
    std::array<double, Count> values{};

    double &operator[](int index) { return values[index]; }
    double operator[](int index) const { return values[index]; }
};
