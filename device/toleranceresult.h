#pragma once
// The check result of one beam, shared by the measurement controller, the PDF
// report and the workshop-order results: the measured values and, once the
// tolerance checker has seen them, their windows and verdicts.

struct ToleranceValue
{
    double value = 0.0;     // measured deviation in percent, set by the caller
    double lowLimit = 0.0;  // set by a check where the beam has a window
    double highLimit = 0.0;
    bool passed = false;
};

struct AsaResultEntry
{
    int beamType = 0;     // a Measurement::BeamType
    int beamLocation = 0; // a Measurement::BeamLocation
    ToleranceValue vertical;   // the pitch
    ToleranceValue horizontal; // the yaw
    double lux = 0.0;
    double candela = 0.0;
};

// The measurement controller's name for the same record.
using BeamResult = AsaResultEntry;
