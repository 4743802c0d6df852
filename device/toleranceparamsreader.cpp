/*
 * Streams through an XML file and writes each recognised attribute straight into the parameter
 * array, at the index that indexOf finds for its element and name. Entries the file does not
 * mention keep their value, which lets several files be read in turn over one another. A false
 * return does not undo anything: values stored before the failure remain.
 */
#include "toleranceparamsreader.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <iterator>

namespace {

// Attributes of the element "hysteresis", at their index in ToleranceParams.
const char *const kHysteresisNames[] = {
    "tolerance_outer_low_beam_pc_narrow_in_percent_x",
    "tolerance_outer_low_beam_pc_narrow_in_percent_y_top",
    "tolerance_outer_low_beam_pc_narrow_in_percent_y_bottom",
    "tolerance_outer_low_beam_pc_in_percent_x",
    "tolerance_outer_low_beam_pc_in_percent_y_top",
    "tolerance_outer_low_beam_pc_in_percent_y_bottom",
    "tolerance_outer_low_beam_non_pc_no_auto_leveling_in_percent_x",
    "tolerance_outer_low_beam_non_pc_no_auto_leveling_in_percent_y_top",
    "tolerance_outer_low_beam_non_pc_no_auto_leveling_in_percent_y_bottom",
    "tolerance_outer_low_beam_in_percent_x",
    "tolerance_outer_low_beam_in_percent_y_top",
    "tolerance_outer_low_beam_in_percent_y_bottom",
    "tolerance_outer_high_beam_in_percent_x",
    "tolerance_outer_high_beam_in_percent_y_top",
    "tolerance_outer_high_beam_in_percent_y_bottom",
    "tolerance_outer_fog_lamp_in_percent_y_top",
    "tolerance_outer_fog_lamp_in_percent_y_bottom",
    "tolerance_outer_vhdg_vw_in_percent_x",
    "tolerance_outer_vhdg_vw_in_percent_y_top",
    "tolerance_outer_vhdg_vw_in_percent_y_bottom",
    "tolerance_outer_vhdg_daimler_in_percent_x",
    "tolerance_outer_vhdg_daimler_in_percent_y_top",
    "tolerance_outer_vhdg_daimler_in_percent_y_bottom",
    "tolerance_outer_vhdg_bmw_in_percent_x",
    "tolerance_outer_vhdg_audi_in_percent_x",
    "tolerance_outer_vhdg_audi2_in_percent_x",
    "tolerance_outer_vhdg_ford_in_percent_x",
    "tolerance_outer_vhdg_ford2_in_percent_x",
    "tolerance_outer_vhdg_peugeot_in_percent_x",
    "tolerance_outer_spotlight_bmw_in_percent_x",
    "tolerance_outer_spotlight_bmw_in_percent_y_top",
    "tolerance_outer_spotlight_bmw_in_percent_y_bottom",
    "tolerance_outer_vhdg_tesla_in_percent_x",
    "tolerance_outer_vhdg_tesla_in_percent_y_top",
    "tolerance_outer_vhdg_tesla_in_percent_y_bottom",
};
// A name's position is its array index, so names and enum must be changed together. Only the count
// is checked, 35 names for the indices 0 to 34; two swapped names would compile and fill each
// other's windows. SpotlightBmwGoalY can serve as the count because it is the first index that is
// not filled from "hysteresis".
static_assert(std::size(kHysteresisNames) == ToleranceParams::SpotlightBmwGoalY,
              "one attribute name per hysteresis index");

// Index of the attribute `name` of the element `element`, or -1 when it is
// not a tolerance value.
int indexOf(const QStringRef &element, const QStringRef &name)
{
    if (element == QLatin1String("hysteresis")) {
        for (int i = 0; i < ToleranceParams::SpotlightBmwGoalY; ++i) {
            if (name == QLatin1String(kHysteresisNames[i]))
                return i;
        }
    } else if (element == QLatin1String("spotlight_bmw") && name == QLatin1String("goal_position_offset_y")) {
        // The goals lie in elements of their own, and element and attribute must match as a pair:
        // "goal_position_offset_x" inside "spotlight_bmw" gives -1.
        return ToleranceParams::SpotlightBmwGoalY;
    } else if (element == QLatin1String("vhdg_ford2") && name == QLatin1String("goal_position_offset_x")) {
        return ToleranceParams::GoalX;
    }
    return -1;
}

} // namespace

bool ToleranceParamsReader::read(ToleranceParams &params, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef element = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const int index = indexOf(element, attribute.name());
            if (index < 0)
                continue;
            bool ok = false;
            // The conversion accepts "inf" and "nan" as numbers, hence the separate finite test
            // below. It expects a decimal point whatever the locale, so "0,5" fails.
            const double value = attribute.value().toDouble(&ok);
            // A value that is no finite number closes its window (0.0) rather
            // than leaving an earlier file's value in place; an infinite
            // window would pass every beam.
            ok = ok && std::isfinite(value);
            // Written before the failure is acted on, so the zero takes hold although reading
            // stops. Attributes further on in the file are then not read and keep their earlier
            // values.
            params[index] = ok ? value : 0.0;
            if (!ok) {
                qDebug() << "Error conversion from Xml string to double";
                return false;
            }
        }
    }
    // Reached when no bad tolerance value was met. A parse error also ends the loop, with the
    // values read up to there in place.
    return true;
}
