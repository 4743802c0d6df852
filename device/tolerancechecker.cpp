#include "tolerancechecker.h"

#include "measurement.h"
#include "qdevicepath.h"
#include "storedunits.h"
#include "toleranceparamsreader.h"

#include <cmath>
#include <limits>

namespace {

bool isLowBeam(int beamType)
{
    return beamType == Measurement::LowBeam || beamType == Measurement::LowBeamSymmetric
        || beamType == Measurement::VolLowBeam || beamType == Measurement::VorLowBeam;
}

// The low-beam window's first index (its "X"; "YTop" and "YBottom" follow) for
// the vehicle type: narrow passenger car, passenger car, other vehicles without
// automatic levelling, everything else.
int lowBeamIndex(int vehicleType)
{
    switch (vehicleType) {
    case 0:
        return ToleranceParams::LowBeamPcNarrowX;
    case 1:
        return ToleranceParams::LowBeamPcX;
    case 2:
        return ToleranceParams::LowBeamNonPcX;
    default:
        return ToleranceParams::LowBeamX;
    }
}

// The whole thousandths nearest to `value`: the resolution of the verdict.
long long nearestThousandths(double value)
{
    return std::llround(value * 1000.0);
}

} // namespace

ToleranceChecker::ToleranceChecker()
{
    // The image-processing service's copy first, then the system's, then the
    // device's own on the SD card.
    const char *const paths[] = {
        "../../../ImageProcessing/Data/params.xml",
        "/vyx/imageprocessing/params.xml",
        "/mnt/sdcard/.vyx5/imageprocessing/params.xml",
    };
    for (const char *path : paths)
        ToleranceParamsReader::read(m_params, vyx::qDevicePath(QString::fromLatin1(path)));
}

std::optional<ToleranceChecker::Window> ToleranceChecker::verticalWindow(int beamType, int vehicleType, double rake,
                                                                         double fogRake) const
{
    // A rake is the distance below the horizon, whatever its sign.
    const double rakeNominal = -std::fabs(rake);
    const auto window = [this](double nominal, int below, int above) {
        return Window{nominal, m_params[below], m_params[above]};
    };
    if (isLowBeam(beamType)) {
        const int x = lowBeamIndex(vehicleType);
        return window(rakeNominal, x + 2, x + 1);
    }
    switch (beamType) {
    case Measurement::HighBeam:
        return window(0.0, ToleranceParams::HighBeamYBottom, ToleranceParams::HighBeamYTop);
    case Measurement::FogLight:
        return window(-std::fabs(fogRake), ToleranceParams::FogLampYBottom, ToleranceParams::FogLampYTop);
    case Measurement::AfsVhdgVw:
        return window(rakeNominal, ToleranceParams::VhdgVwYBottom, ToleranceParams::VhdgVwYTop);
    case Measurement::AfsVhdgDaimler:
        return window(rakeNominal, ToleranceParams::VhdgDaimlerYBottom, ToleranceParams::VhdgDaimlerYTop);
    case Measurement::AfsSpotLightBmw:
        return window(m_params[ToleranceParams::SpotlightBmwGoalY], ToleranceParams::SpotlightBmwYBottom,
                      ToleranceParams::SpotlightBmwYTop);
    case Measurement::AfsTesla:
        return window(0.0, ToleranceParams::VhdgTeslaYBottom, ToleranceParams::VhdgTeslaYTop);
    default:
        return std::nullopt;
    }
}

std::optional<ToleranceChecker::Window> ToleranceChecker::horizontalWindow(int beamType, bool rightSide,
                                                                           int vehicleType) const
{
    const auto window = [this](double nominal, int halfWidth) {
        return Window{nominal, m_params[halfWidth], m_params[halfWidth]};
    };
    // The goal lies to the outside of each headlamp.
    const double goalX = rightSide ? m_params[ToleranceParams::GoalX] : -m_params[ToleranceParams::GoalX];
    if (isLowBeam(beamType))
        return window(0.0, lowBeamIndex(vehicleType));
    switch (beamType) {
    case Measurement::HighBeam:
        return window(0.0, ToleranceParams::HighBeamX);
    case Measurement::AfsVhdgVw:
        return window(0.0, ToleranceParams::VhdgVwX);
    case Measurement::AfsVhdgBmw:
        return window(0.0, ToleranceParams::VhdgBmwX);
    case Measurement::AfsVhdgDaimler:
        return window(0.0, ToleranceParams::VhdgDaimlerX);
    case Measurement::AfsSpotLightBmw:
        return window(0.0, ToleranceParams::SpotlightBmwX);
    case Measurement::AfsVhdgFord:
        return window(0.0, ToleranceParams::VhdgFordX);
    case Measurement::AfsVhdgFord2:
        return window(goalX, ToleranceParams::VhdgFord2X);
    case Measurement::AfsTesla:
        return window(0.0, ToleranceParams::VhdgTeslaX);
    case Measurement::AfsPeugeotRenault:
        return window(goalX, ToleranceParams::VhdgPeugeotX);
    default:
        return std::nullopt;
    }
}

void ToleranceChecker::apply(ToleranceValue *v, const std::optional<Window> &window)
{
    if (!v || !window)
        return;
    // Nominal and allowances are decimals that binary doubles only approach,
    // so a limit such as -1.2 + 0.3 comes out as -0.8999999999999999. Judged
    // in whole thousandths, a value equal to a limit as printed is out,
    // whichever way the sum happened to round.
    const long long low = nearestThousandths(window->nominal - window->below);
    const long long high = nearestThousandths(window->nominal + window->above);
    v->lowLimit = double(low) / 1000.0;
    v->highLimit = double(high) / 1000.0;
    // Strict on both sides: a value on a limit is out of tolerance. A value
    // that is no number (not storable) is never in.
    if (!std::isfinite(v->value)) {
        v->passed = false;
        return;
    }
    const long long value = nearestThousandths(v->value);
    v->passed = low < value && value < high;
}

std::optional<int> ToleranceChecker::storedThousandths(double value)
{
    return vyx::storedUnits(value, 1000);
}

double ToleranceChecker::storedValue(double value)
{
    const std::optional<int> thousandths = storedThousandths(value);
    return thousandths ? double(*thousandths) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

void ToleranceChecker::checkVertical(ToleranceValue *v, int beamType, int vehicleType, double rake,
                                     double fogRake) const
{
    apply(v, verticalWindow(beamType, vehicleType, rake, fogRake));
}

void ToleranceChecker::checkHorizontal(ToleranceValue *v, int beamType, bool rightSide, int vehicleType) const
{
    apply(v, horizontalWindow(beamType, rightSide, vehicleType));
}

void ToleranceChecker::getTolerances(int beamType, int vehicleType, bool vertical, double &lower,
                                     double &upper) const
{
    // The report states only the windows of the plain beam kinds.
    const bool covered = isLowBeam(beamType) || beamType == Measurement::HighBeam
        || (vertical && beamType == Measurement::FogLight);
    if (!covered)
        return;
    const std::optional<Window> window =
        vertical ? verticalWindow(beamType, vehicleType, 0.0, 0.0) : horizontalWindow(beamType, true, vehicleType);
    lower = window->below;
    upper = window->above;
}
