#include "measurement.h"

namespace {
// Lux measured on the screen converted to candela at the 25 m test distance
// (25 m squared).
constexpr double kLuxToCandela = 625.0;
} // namespace

Measurement::Measurement(int beamType, int beamLocation, QObject *parent)
    : QObject(parent), m_beamType(beamType), m_beamLocation(beamLocation)
{
}

double Measurement::candela() const
{
    return m_lux * kLuxToCandela;
}

void Measurement::setTimeToNow()
{
    m_time = QDateTime::currentDateTime();
}
