#include "tolerancechecker.h"

#include "measurement.h"
#include "qdevicepath.h"
#include "toleranceparamsreader.h"

#include <cmath>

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
    v->lowLimit = window->nominal - window->below;
    v->highLimit = window->nominal + window->above;
    // Strict on both sides: a value on a limit is out of tolerance.
    v->passed = v->lowLimit < v->value && v->value < v->highLimit;
}

void ToleranceChecker::checkVertical(ToleranceValue *v, int beamType, int vehicleType, double rake, double fogRake)
{
    apply(v, verticalWindow(beamType, vehicleType, rake, fogRake));
}

void ToleranceChecker::checkHorizontal(ToleranceValue *v, int beamType, bool rightSide, int vehicleType)
{
    apply(v, horizontalWindow(beamType, rightSide, vehicleType));
}

void ToleranceChecker::getTolerances(int beamType, int vehicleType, bool vertical, double &lower, double &upper)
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
