#pragma once
// The image-processing service's calibration files as it writes them after a
// calibration: "/mnt/sdcard/.vyx5/imageprocessing/calib.xml" (below
// VYX_ROOT) gets the new values in the calibrated element only, written
// whole or not at all (vyx::writeFileSafely), so a reader sees the old or
// the new file whole, also on a full card;
// "/mnt/sdcard/.vyx5/log/calibrations.log" gets one line per calibration.
// Both reach the card (flushed, with their folder) before a calibration
// counts as written.

#include <QDateTime>
#include <QString>

namespace devsim {

// What the simulated camera calibrates to (the `calib` verb's values).
struct CalibValues
{
    double hvX = 320.0;
    double hvY = 240.0;
    double angleX = 0.0;
    double angleY = 0.0;
    double black = 50.0;
    double lux64 = 90.0;
    double lux32 = 60.0;
    double lux1 = 1.5;
    double offset = 10.0;
};

enum class CalibKind { BlackLevel, HV, Illumination };

// Writes `values` of `kind` into calib.xml and appends its log line stamped
// `when`. Existing versions, other elements, comments and layout stay;
// a missing calib.xml is begun with the calibrated element alone. False
// when a file cannot be written (calib.xml then stays as it was).
bool writeCalibration(CalibKind kind, const CalibValues &values, const QDateTime &when);

// The shortest text that reads back as `value` ("321.5", "0.12", "50").
QString shortestNumber(double value);

} // namespace devsim
