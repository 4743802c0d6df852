/*
 * Holds a fixed table that tells the report, for each beam type, which name, heading, row labels,
 * measured values and verdicts to show. beamLayout() checks the number and returns a reference
 * into the table, which layouts() fills on its first call from literals and the small builder
 * functions. Apart from entry 0, which has no rows, every layout has one label more than values,
 * so labels[i + 1] belongs to values[i]. Nothing is translated here; the texts leave as German
 * source strings.
 */
#include "vyx5reportlayout.h"

#include <QtGlobal>

namespace vyx::report {

namespace {

// The texts, marked for the translation context of the report creator.
const char *const kLowBeam = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Abblendlicht");
const char *const kHighBeam = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Fernlicht");
const char *const kFogLight = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Nebellicht");
const char *const kAssistant = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Fernlichtassistent");
const char *const kLowBeamHeading = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Messergebnisse Abblendlicht");
const char *const kHighBeamHeading = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Messergebnisse Fernlicht");
const char *const kFogLightHeading = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Messergebnisse Nebellicht");
const char *const kAssistantHeading = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Messergebnisse Fernlichtassistent");
const char *const kActual = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Istwerte");
const char *const kAsymmetry = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Asymmetrie");
const char *const kInclination = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Neigung");
const char *const kGlare = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Blendwert");
const char *const kHorizontal = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Horizontal");
const char *const kVertical = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Vertikal");
// The only text with a non-ASCII letter. Qt looks translations up by the UTF-8 source text, so
// this file must stay UTF-8 or the lookup would miss.
const char *const kIntensity = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Lichtstärke");
const char *const kXAxis = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Horizontal, x-Achse");
const char *const kYAxis = QT_TRANSLATE_NOOP("Vyx5ReportCreator", "Vertikal, y-Achse");

// Types 1, 4, 10 and 11 each get a copy of this layout. kActual has no value of its own;
// kAsymmetry pairs with YawPercent, kInclination with PitchPercent and kGlare with Brightness,
// whose verdict is Blank so that both lists stay the same length.
BeamLayout lowBeam()
{
    return {kLowBeam,
            "",
            kLowBeamHeading,
            true,
            Conditions::LowBeam,
            false,
            {kActual, kAsymmetry, kInclination, kGlare},
            {Value::YawPercent, Value::PitchPercent, Value::Brightness},
            {Verdict::Horizontal, Verdict::Vertical, Verdict::Blank}};
}

// A high-beam assistant with a window in both directions, or (`vertical`
// false) in the horizontal only.
BeamLayout assistant(const char *maker, bool vertical)
{
    // The empty first label keeps the offset of one between labels and values that the other
    // layouts have.
    BeamLayout layout{kAssistant, maker,       kAssistantHeading, false, Conditions::None, false, {"", kXAxis},
                      {Value::YawPercent},     {Verdict::Horizontal}};
    // The three lists must grow together: labels go from 2 to 3, values and verdicts from 1 to 2.
    if (vertical) {
        layout.labels.push_back(kYAxis);
        layout.values.push_back(Value::PitchPercent);
        layout.verdicts.push_back(Verdict::Vertical);
    }
    return layout;
}

// The stored calibration of the Audi assistants: angles, no judgement.
BeamLayout audiAssistant()
{
    // The maker starts with a space because it is appended to the name, as in "Fernlichtassistent
    // Audi".
    return {kAssistant, " Audi", kAssistantHeading, false, Conditions::None, true, {"", kXAxis, kYAxis},
            {Value::YawArcminutes, Value::PitchArcminutes}, {}};
}

// Indexed by beam type.
const std::vector<BeamLayout> &layouts()
{
    // The position alone decides the type, the numbers in the comments do not, so a new entry
    // belongs at the end; one put in the middle would shift all later types.
    static const std::vector<BeamLayout> table = {
        // 0 UnspecifiedBeam: a heading line with the norm only
        {nullptr, "", "", true, Conditions::None, false, {}, {}, {}},
        lowBeam(), // 1 LowBeam
        // 2 HighBeam
        {kHighBeam,
         "",
         kHighBeamHeading,
         true,
         Conditions::HighBeam,
         false,
         {kActual, kHorizontal, kVertical, kIntensity},
         {Value::YawPercent, Value::PitchPercent, Value::Brightness},
         {Verdict::Horizontal, Verdict::Vertical, Verdict::Blank}},
        // 3 FogLight
        {kFogLight, "", kFogLightHeading, true, Conditions::FogLight, false, {kActual, kVertical},
         {Value::PitchPercent}, {Verdict::Vertical}},
        lowBeam(),                             // 4 LowBeamSymmetric
        assistant(" Volkswagen", true),        // 5 AfsVhdgVw
        assistant(" BMW", false),              // 6 AfsVhdgBmw
        assistant(" Mercedes", true),          // 7 AfsVhdgDaimler
        audiAssistant(),                       // 8 AfsVhdgAudi
        assistant(" BMW Light Spot", true),    // 9 AfsSpotLightBmw
        lowBeam(),                             // 10 VolLowBeam
        lowBeam(),                             // 11 VorLowBeam
        audiAssistant(),                       // 12 AfsVhdgAudi2
        assistant(" Ford", false),             // 13 AfsVhdgFord
        assistant(" Ford", false),             // 14 AfsVhdgFord2
        assistant(" Tesla", true),             // 15 AfsTesla
        assistant(" Peugeot & Renault", false) // 16 AfsPeugeotRenault
    };
    return table;
}

} // namespace

const BeamLayout &beamLayout(int beamType)
{
    // Static, so that the returned reference stays valid after the call, as it does for table
    // entries.
    static const BeamLayout none;
    const std::vector<BeamLayout> &table = layouts();
    // With 17 entries, 16 is the last valid type; -1 and 17 both get the empty layout, whose name
    // is null.
    if (beamType < 0 || beamType >= int(table.size()))
        return none;
    return table[std::size_t(beamType)];
}

} // namespace vyx::report
