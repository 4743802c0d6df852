/*
 * Builds the results document as a tree of library nodes, turns it into one text and writes that
 * to disk. kBeamRows drives the variable part: for each result, beamRow picks a row by beam type,
 * and its flags and titles decide which measurements the section gets. addAlignmentValue judges
 * the alignment blocks and folds them into one flag, from which the summary takes its verdict
 * after the loop. Titles pass through translated when the file is written, while order, settings
 * and device texts pass through orderTextUtf8 so that the document stays well-formed UTF-8.
 */
#include "resultsxmlwriter.h"

#include "awnxpars.h"
#include "csyslogger.h"
#include "orderdata.h"
#include "ordertext.h"
#include "safewrite.h"
#include "slope.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>

using vyx::orders::orderTextUtf8;

namespace {

// What a beam type writes: its section, its titles (translated, "QObject"),
// and which measurements stand under it. A title part that is null is empty.
struct BeamRow
{
    // Goes into the OBJECT attribute of the SECTION as it stands, never translated.
    const char *sectionTag;
    // A translation key, not the text shown: beamTitle looks it up at the moment of writing.
    const char *title;
    const char *titleSuffix;   // appended untranslated: the maker of an assistant
    const char *horizontal;
    bool horizontalAxis;       // horizontal title followed by ", x-Achse"
    const char *vertical;
    bool verticalAxis;         // vertical title followed by ", y-Achse"
    const char *illumination;  // null: no brightness measurement
    // The two flags alone decide whether a measurement is written, not the titles: row 0 sets both
    // with null titles, so its measurements appear with an empty TITLE.
    bool hasHorizontal;
    bool hasVertical;
    // Set in rows 8 and 12 only. Such values get the unit ' and RESULT "0", and leave the overall
    // verdict as it is.
    bool inArcMinutes;         // values as angles, not judged
};

// Translation keys ("QObject") that several beam types share.
const char *const kLowBeam = QT_TRANSLATE_NOOP("QObject", "Abblendlicht");
// beamTitle puts the row's suffix behind it, so row 5 reads "Fernlichtassistent Volkswagen" when
// no translation is installed.
const char *const kAssistant = QT_TRANSLATE_NOOP("QObject", "Fernlichtassistent");
const char *const kAsymmetry = QT_TRANSLATE_NOOP("QObject", "Asymmetrie");
const char *const kInclination = QT_TRANSLATE_NOOP("QObject", "Neigung");
const char *const kGlare = QT_TRANSLATE_NOOP("QObject", "Blendwert");
const char *const kHorizontal = QT_TRANSLATE_NOOP("QObject", "Horizontal");
const char *const kVertical = QT_TRANSLATE_NOOP("QObject", "Vertikal");

// One row per Measurement::BeamType; any other value is written as row 0.
const BeamRow kBeamRows[] = {
    /* 0 */ {"LOW_BEAM", QT_TRANSLATE_NOOP("QObject", "Nicht spezifizierter Scheinwerfertyp"), "",
             nullptr, false, nullptr, false, nullptr, true, true, false},
    /* 1 */ {"LOW_BEAM", kLowBeam, "", kAsymmetry, false, kInclination, false, kGlare, true, true, false},
    /* 2 */ {"HIGH_BEAM", QT_TRANSLATE_NOOP("QObject", "Fernlicht"), "", kHorizontal, false, kVertical, false,
             QT_TRANSLATE_NOOP("QObject", "Lichtstärke"), true, true, false},
    /* 3 */ {"FOG_BEAM", QT_TRANSLATE_NOOP("QObject", "Nebellicht"), "", nullptr, false, kVertical, false,
             nullptr, false, true, false},
    /* 4 */ {"LOW_BEAM", kLowBeam, "", kAsymmetry, false, kInclination, false, kGlare, true, true, false},
    /* 5 */ {"LOW_BEAM", kAssistant, " Volkswagen", kHorizontal, true, kVertical, true, nullptr, true, true, false},
    /* 6 */ {"LOW_BEAM", kAssistant, " BMW", kHorizontal, true, nullptr, false, nullptr, true, false, false},
    /* 7 */ {"LOW_BEAM", kAssistant, " Mercedes", kHorizontal, true, kVertical, true, nullptr, true, true, false},
    /* 8 */ {"LOW_BEAM", kAssistant, " Audi", kHorizontal, true, kVertical, true, nullptr, true, true, true},
    /* 9 */ {"LOW_BEAM", kAssistant, " BMW Light Spot", kHorizontal, true, kVertical, true, nullptr, true, true, false},
    /* 10 */ {"LOW_BEAM", kLowBeam, "", kAsymmetry, false, kInclination, false, kGlare, true, true, false},
    /* 11 */ {"LOW_BEAM", kLowBeam, "", kAsymmetry, false, kInclination, false, kGlare, true, true, false},
    /* 12 */ {"LOW_BEAM", kAssistant, " Audi", kHorizontal, true, kVertical, true, nullptr, true, true, true},
    /* 13 */ {"LOW_BEAM", kAssistant, " Ford", kHorizontal, true, nullptr, false, nullptr, true, false, false},
    /* 14 */ {"LOW_BEAM", kAssistant, " Ford", kHorizontal, true, nullptr, false, nullptr, true, false, false},
    /* 15 */ {"LOW_BEAM", kAssistant, " Tesla", kHorizontal, true, kVertical, true, nullptr, true, true, false},
    /* 16 */ {"LOW_BEAM", kAssistant, " Peugeot & Renault", kHorizontal, true, nullptr, false, nullptr, true, false,
              false},
};

// By country number.
const char *const kLanguageNames[] = {
    "AMERICAN", "BRAZILIAN", "CHINESE",   "CROATIAN", "CZECH",     "DANISH",     "DUTCH",    "ENGLISH",
    "FINNISH",  "FRENCH",    "GERMAN",    "GREEK",    "HEBREW",    "HUNGARIAN",  "ITALIAN",  "NORWEGIAN",
    "POLISH",   "PORTUGUESE", "RUMANIAN", "RUSSIAN",  "SLOVENE",   "SPANISH",    "SWEDISH",  "TURKISH",
};

// The position in kBeamRows is the beam type, so a row may be added only at the end and none may
// be moved.
const BeamRow &beamRow(int beamType)
{
    // Guards the array access: -1 and 17 both lie outside 0 to 16 and fall back to row 0.
    const bool known = beamType >= 0 && beamType < int(std::size(kBeamRows));
    return kBeamRows[known ? beamType : 0];
}

// The translated text of a key; empty for none.
std::string translated(const char *key)
{
    // QT_TRANSLATE_NOOP only marks a literal for the translation tools and yields it unchanged, so
    // the lookup happens here. The context must be the same "QObject" as in the marks, or the key
    // itself comes back untranslated.
    return key ? QCoreApplication::translate("QObject", key).toStdString() : std::string();
}

// A title part, with the translated axis behind it when asked for.
std::string titleWithAxis(const char *title, bool withAxis, const char *axis)
{
    // Row 5 gives "Horizontal, x-Achse" without a translation, row 1 just "Asymmetrie".
    return withAxis ? translated(title) + ", " + translated(axis) : translated(title);
}

// "%f" (whatever the process's numeric locale) cut after two decimals,
// without rounding.
std::string numberText(double value)
{
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters, so to_chars cannot run out of room.
    char buffer[400]; // the widest fixed-notation double with six decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ptr);
    const auto point = text.find('.');
    // 1.239 is first written as "1.239000" with the point at index 1, then cut to 4 characters:
    // "1.23". A value that is not finite has no point and stays whole.
    if (point != std::string::npos && text.size() > point + 3)
        text.resize(point + 3);
    return text;
}

// An empty text still gives the element, so a reader of the file finds each tag even when the
// order lacks the value.
AWN_XML_NODE *addElement(AWN_XML_NODE *parent, const char *name, const std::string &text)
{
    AWN_XML_NODE *node = NodeAddChildElement(parent, name);
    NodeAddData(node, text.c_str());
    return node;
}

// A VALUE of an alignment measurement; folds a judged block into `allPassed`.
void addAlignmentValue(AWN_XML_NODE *meas, const ToleranceValue &block, bool inArcMinutes, double arcMinutes,
                       bool &allPassed)
{
    AWN_XML_NODE *value = NodeAddChildElement(meas, "VALUE");
    // The same flag chooses the unit, the judgement and which number is written, so that the three
    // stay in step.
    if (inArcMinutes) {
        NodeAddAttr(value, "UNIT", translated(QT_TRANSLATE_NOOP("QObject", "'")).c_str());
        // "0" marks a value that is not judged, as for the brightness below; allPassed is not
        // touched.
        NodeAddAttr(value, "RESULT", "0");
    } else {
        NodeAddAttr(value, "UNIT", translated(QT_TRANSLATE_NOOP("QObject", "%")).c_str());
        NodeAddAttr(value, "RESULT", block.passed ? "1" : "3");
        // Once false it stays false, so a single failed block decides the verdict whatever follows
        // it.
        allPassed = allPassed && block.passed;
    }
    NodeAddAttr(value, "LOWLIM1", numberText(block.lowLimit).c_str());
    NodeAddAttr(value, "HIGHLIM1", numberText(block.highLimit).c_str());
    NodeAddData(value, numberText(inArcMinutes ? arcMinutes : block.value).c_str());
}

// Adds the head that alignment and brightness measurements share. The caller appends the VALUE
// afterwards, so TITLE always comes before it.
AWN_XML_NODE *addMeas(AWN_XML_NODE *step, const char *object, const std::string &side, const std::string &title)
{
    AWN_XML_NODE *meas = NodeAddChildElement(step, "MEAS");
    NodeAddAttr(meas, "OBJECT", object);
    NodeAddAttr(meas, "LOC", side.c_str());
    addElement(meas, "TITLE", title);
    return meas;
}

} // namespace

// Children are added in the order in which they stand in the file, so moving a block here changes
// the document. Nothing touches the disk until the tree is complete, and the verdict in the
// summary needs the loop over the results to have ended.
bool ResultsXmlWriter::writeResultsXml(const OrderData &order, const QList<AsaResultEntry> &results,
                                       const std::string &version, const std::string &serial, const std::string &path)
{
    const SettingsData &settings = order.settings;
    // The only object released here, by ParserDelete at the end; the nodes are used as plain
    // pointers into its tree and must not be used after that.
    AWN_XML_PARSER *parser = ParserCreate();
    AWN_XML_NODE *root = ParserCreateRoot(parser, "RESULTS", M_GENERIC);
    ParserSetEncoding(parser, "UTF-8");

    AWN_XML_NODE *header = NodeAddChildElement(root, "RESULTSHEADER");
    AWN_XML_NODE *country = NodeAddChildElement(header, "COUNTRY");
    // Two separate settings: countryCode names the regulation, countryCode2 the language. Both go
    // through the same name table.
    addElement(country, "REGULATION", languageName(settings.countryCode));
    addElement(country, "LANGUAGE", languageName(settings.countryCode2));
    AWN_XML_NODE *customer = NodeAddChildElement(header, "CUSTOMER");
    // Fixed-width order fields may hold Latin-1 or cut UTF-8, so each is converted before joining;
    // joined first, one bad field would make the whole name read as Latin-1.
    addElement(customer, "NAME", orderTextUtf8(order.firstName) + " " + orderTextUtf8(order.lastName));
    AWN_XML_NODE *vehicle = NodeAddChildElement(header, "VEHICLE");
    AWN_XML_NODE *ident = NodeAddChildElement(vehicle, "IDENT");
    NodeAddComment(ident, "vehicle ident information");
    addElement(ident, "REGISTRATION", orderTextUtf8(order.licencePlate));
    addElement(ident, "MANUFACTURER", orderTextUtf8(order.manufacturer));
    addElement(ident, "MODEL", orderTextUtf8(order.model));
    addElement(ident, "KEY2", orderTextUtf8(order.key2));
    addElement(ident, "KEY3", orderTextUtf8(order.key3));
    addElement(ident, "VIN", orderTextUtf8(order.vin));
    addElement(ident, "ENGINECODE", orderTextUtf8(order.engineCode));
    addElement(ident, "PRODUCTION_SINCE", std::to_string(unsigned(order.yearFrom)));
    addElement(ident, "PRODUCTION_UNTIL", std::to_string(unsigned(order.yearTo)));
    AWN_XML_NODE *data = NodeAddChildElement(vehicle, "DATA");
    addElement(data, "ODOMETER", orderTextUtf8(order.mileage));
    AWN_XML_NODE *workshop = NodeAddChildElement(header, "WORKSHOP");
    addElement(workshop, "NAME", orderTextUtf8(settings.companyName));
    addElement(workshop, "ADDRESS", orderTextUtf8(settings.companyStreet));
    addElement(workshop, "ZIP", orderTextUtf8(settings.companyZip));
    addElement(workshop, "CITY", orderTextUtf8(settings.companyLocation));
    addElement(workshop, "TEL", orderTextUtf8(settings.companyPhone));
    addElement(workshop, "FAX", orderTextUtf8(settings.companyFax));

    // From here on come the test itself: equipment and times first, then one SECTION per result,
    // then the SUMMARY.
    AWN_XML_NODE *result = NodeAddChildElement(root, "RESULT");
    NodeAddAttr(result, "OBJECT", "HEAD_LIGHT");
    addElement(result, "TITLE", translated(QT_TRANSLATE_NOOP("QObject", "Scheinwerfertest")));
    AWN_XML_NODE *resultHeader = NodeAddChildElement(result, "HEADER");
    AWN_XML_NODE *equipment = NodeAddChildElement(resultHeader, "EQUIPMENT");
    NodeAddAttr(equipment, "TYPE", "LIGHT");
    addElement(equipment, "TITLE", "");
    addElement(equipment, "MANUFACTURER", "Varnel Ostrig Solutions GmbH");
    addElement(equipment, "MODEL", "VYX-V");
    addElement(equipment, "SERIAL_NO", orderTextUtf8(serial));
    addElement(equipment, "VERSION", orderTextUtf8(version));
    NodeAddComment(resultHeader, "start and end of the test");
    addElement(resultHeader, "START_TEST", orderTextUtf8(order.testStart));
    addElement(resultHeader, "END_TEST", orderTextUtf8(order.testEnd));
    AWN_XML_NODE *op = NodeAddChildElement(resultHeader, "OPERATOR");
    addElement(op, "NAME", orderTextUtf8(settings.userName));

    // Starts as passed and can only be cleared by a judged alignment value. An empty list, or one
    // with only unjudged values, therefore ends as passed.
    bool allPassed = true;
    for (const AsaResultEntry &entry : results) {
        const BeamRow &row = beamRow(entry.beamType);
        // Used in the section's title and again as LOC of its measurements, so both name the same
        // side.
        const std::string side = sideTitle(entry.beamLocation);
        AWN_XML_NODE *section = NodeAddChildElement(result, "SECTION");
        NodeAddAttr(section, "OBJECT", beamSectionTag(entry.beamType).c_str());
        addElement(section, "TITLE", beamTitle(entry.beamType) + " " + side);
        AWN_XML_NODE *step = NodeAddChildElement(section, "STEP");
        NodeAddAttr(step, "OBJECT", "BASE_VALUE");
        // Left without data on purpose of the layout: the step has a TITLE element, but its text
        // stands in the section above.
        NodeAddChildElement(step, "TITLE");
        if (row.hasHorizontal) {
            AWN_XML_NODE *meas = addMeas(step, "ALIGNMENT", side, horizontalTitle(entry.beamType));
            // The angle is computed for each row, but addAlignmentValue writes it only when
            // inArcMinutes is set; otherwise the block's own value is written.
            addAlignmentValue(meas, entry.horizontal, row.inArcMinutes, percentToArcMinutes(entry.horizontal.value),
                              allPassed);
        }
        if (row.hasVertical) {
            AWN_XML_NODE *meas = addMeas(step, "ALIGNMENT", side, verticalTitle(entry.beamType));
            addAlignmentValue(meas, entry.vertical, row.inArcMinutes, percentToArcMinutes(entry.vertical.value),
                              allPassed);
        }
        // The title doubles as the switch: rows with a null illumination, such as fog beam and the
        // assistants, get no brightness measurement.
        if (row.illumination) {
            AWN_XML_NODE *meas = addMeas(step, "ILLUMINATION", side, illuminationTitle(entry.beamType));
            AWN_XML_NODE *value = NodeAddChildElement(meas, "VALUE");
            // The unit must follow the same setting as the number written below, lux or candela,
            // or the value would carry the wrong unit.
            const char *unit = settings.lightUnitIsLux ? QT_TRANSLATE_NOOP("QObject", "LUX")
                                                       : QT_TRANSLATE_NOOP("QObject", "CD");
            NodeAddAttr(value, "UNIT", translated(unit).c_str());
            // Brightness is shown but not judged here, so it has no limits and no effect on
            // allPassed.
            NodeAddAttr(value, "RESULT", "0");
            NodeAddData(value, numberText(settings.lightUnitIsLux ? entry.lux : entry.candela).c_str());
        }
    }

    AWN_XML_NODE *summary = NodeAddChildElement(result, "SUMMARY");
    addElement(summary, "TITLE", "Gesamtergebnis");
    AWN_XML_NODE *meas = NodeAddChildElement(summary, "MEAS");
    NodeAddAttr(meas, "OBJECT", "HEAD_LIGHT");
    addElement(meas, "TITLE", translated(QT_TRANSLATE_NOOP("QObject", "Scheinwerfertest")));
    AWN_XML_NODE *verdict = NodeAddChildElement(meas, "VALUE");
    // The same codes as for a single value: "1" for passed, "3" for failed.
    NodeAddAttr(verdict, "RESULT", allPassed ? "1" : "3");
    const char *verdictText = allPassed ? QT_TRANSLATE_NOOP("QObject", "bestanden")
                                        : QT_TRANSLATE_NOOP("QObject", "nicht bestanden");
    NodeAddData(verdict, translated(verdictText).c_str());

    // The whole document first, then the file whole or not at all: a card
    // too full for it keeps the last order's file rather than half of this.
    int length = 0;
    // The length comes back through the pointer and is passed on with the text, so writing does
    // not depend on a closing 0 byte.
    const char *text = ParserToString(parser, &length);
    // Stands for the case that no text was made: the && below then skips writeFileSafely, and this
    // cause reaches the log.
    std::string cause = "no memory for the document";
    const bool saved = length > 0 && vyx::writeFileSafely(path, std::string_view(text, size_t(length)), cause);
    if (!saved) {
        CSysLogger::log("ResultsXmlWriter: %s not written: %s", path.c_str(), cause.c_str());
        std::fputs("Error, saving xml file\n", stdout);
        std::fflush(stdout);
    }
    // Runs after success and failure alike, and only once the document's text is no longer needed.
    ParserDelete(parser);
    return saved;
}

std::string ResultsXmlWriter::languageName(int countryCode)
{
    const bool known = countryCode >= 0 && countryCode < int(std::size(kLanguageNames));
    // Index 10 is "GERMAN", the fallback for a number such as -1 or 24.
    return kLanguageNames[known ? countryCode : 10];
}

std::string ResultsXmlWriter::beamSectionTag(int beamType)
{
    return beamRow(beamType).sectionTag;
}

// Only the first part is translated; the suffix is a maker's name with its own leading space, or
// empty.
std::string ResultsXmlWriter::beamTitle(int beamType)
{
    const BeamRow &row = beamRow(beamType);
    return translated(row.title) + row.titleSuffix;
}

// A row without a horizontal title, such as 0 or 3, gives an empty text, since translated accepts
// null.
std::string ResultsXmlWriter::horizontalTitle(int beamType)
{
    const BeamRow &row = beamRow(beamType);
    return titleWithAxis(row.horizontal, row.horizontalAxis, QT_TRANSLATE_NOOP("QObject", "x-Achse"));
}

std::string ResultsXmlWriter::verticalTitle(int beamType)
{
    const BeamRow &row = beamRow(beamType);
    return titleWithAxis(row.vertical, row.verticalAxis, QT_TRANSLATE_NOOP("QObject", "y-Achse"));
}

// Empty for rows without brightness; writeResultsXml does not ask for those.
std::string ResultsXmlWriter::illuminationTitle(int beamType)
{
    return translated(beamRow(beamType).illumination);
}

// Only 1 means right; any other number, unknown ones included, reads as left.
std::string ResultsXmlWriter::sideTitle(int beamLocation)
{
    return translated(beamLocation == 1 ? QT_TRANSLATE_NOOP("QObject", "rechts") : QT_TRANSLATE_NOOP("QObject", "links"));
}
