#pragma once
// What the PDF report shows of each beam type: its name on the first page,
// the heading of its section, and the rows of its result table. Texts are the
// German sources, translated by the report creator in its own context.

#include <vector>

namespace vyx::report {

// The test conditions a section heading states besides the norm.
enum class Conditions {
    None,
    LowBeam,  // inclination of the rake with its window, asymmetry window
    HighBeam, // the minimum illuminance
    FogLight, // inclination of the fog rake with its window
};

// One row of measured values.
enum class Value {
    YawPercent,
    PitchPercent,
    Brightness,
    YawArcminutes,
    PitchArcminutes,
};

// One row of the judgement column.
enum class Verdict {
    Horizontal,
    Vertical,
    Blank,
};

struct BeamLayout
{
    const char *name = nullptr;   // first-page overview; null: no line
    const char *maker = "";       // maker part of the name, never translated
    const char *heading = "";     // section heading (the maker part follows)
    bool testConditions = false;  // heading line with the norm, the conditions, the distance
    Conditions conditions = Conditions::None;
    bool singleColumn = false;    // the stored calibration: post values only
    std::vector<const char *> labels; // row labels; the first without ":"
    std::vector<Value> values;
    std::vector<Verdict> verdicts;
};

// The layout of `beamType` (a Measurement::BeamType); an empty layout for a
// type outside 0 to 16.
const BeamLayout &beamLayout(int beamType);

} // namespace vyx::report
