/*
 * Checks how beam tolerances are read from XML parameter files and turned into pass or fail
 * verdicts. A test writes its files under a temporary root and then builds a ToleranceChecker,
 * which combines what it finds at three places, one of them relative to the working directory.
 * checkVertical and checkHorizontal fill a ToleranceValue with limits and verdict, while
 * getTolerances reports the bare allowances. The last tests tie the verdict to whole thousandths,
 * the form in which the history keeps measured values.
 */
#include "measurement.h"
#include "temproot.h"
#include "tolerancechecker.h"
#include "toleranceparamsreader.h"

#include <QDir>
#include <QMap>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The attributes of "hysteresis" in index order, as the image-processing
// service writes them.
const char *const kNames[] = {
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
// The two goal positions follow the 35 window attributes at indices 0 to 34, but stand in elements
// of their own, so kNames has no entry for them.
constexpr int kSpotGoalY = 35;
constexpr int kGoalX = 36;

const char kSdCard[] = "/mnt/sdcard/.vyx5/imageprocessing/params.xml";
const char kSystem[] = "/vyx/imageprocessing/params.xml";
// Where "../../../ImageProcessing/Data/params.xml" lands from the working
// directory the fixture sets.
const char kRelative[] = "/ImageProcessing/Data/params.xml";

// A parameter file with the given values (texts, so that broken ones can be
// written), in index order, wrapped like the service's own file.
std::string paramsXml(const QMap<int, QString> &values)
{
    // Values go in unescaped, so a text with a quote or an angle bracket would break the XML
    // itself. Keys must lie between 0 and 36, as others would index outside kNames.
    QString hysteresis;
    QString goals;
    // QMap runs through its keys in ascending order, so a lower index stands earlier in the file.
    // The tests with a broken value depend on that: what comes before it is stored, what comes
    // after it is not.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() == kSpotGoalY)
            goals += QStringLiteral("<spotlight_bmw goal_position_offset_y=\"%1\"/>").arg(it.value());
        else if (it.key() == kGoalX)
            goals += QStringLiteral("<vhdg_ford2 goal_position_offset_x=\"%1\"/>").arg(it.value());
        else
            hysteresis += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(kNames[it.key()]), it.value());
    }
    // The two-argument arg() fills both places in one pass, so a percent sign in the attributes is
    // not taken for a place marker. The goals stand behind the measurement element and are
    // therefore reached last.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<params><measurement><hysteresis%1/></measurement>%2</params>\n")
        .arg(hysteresis, goals)
        .toStdString();
}

QMap<int, QString> numbers(const QMap<int, double> &values)
{
    QMap<int, QString> texts;
    for (auto it = values.begin(); it != values.end(); ++it)
        texts.insert(it.key(), QString::number(it.value()));
    return texts;
}

// The window values the check tests use: index i holds (i + 1) / 10, except
// the ones the worked examples need.
double param(int index)
{
    // The special values keep the examples simple: at rake 1.0 the passenger car's low beam may
    // lie between -1.0 - 0.5 = -1.5 and -1.0 + 0.25 = -0.75. The default gives, for instance, 1.5
    // for index 14.
    switch (index) {
    case 4: return 0.25;  // passenger-car low beam, above
    case 5: return 0.5;   // passenger-car low beam, below
    case 28: return 1.0;  // Peugeot/Renault half-width
    case kGoalX: return 2.0;
    default: return (index + 1) / 10.0;
    }
}

// Probes a check whose window is (low, high): a thousandth inside passes; on
// a limit at that resolution or beyond it fails; the limits are set and the
// value stays.
void verifyWindow(const std::function<void(ToleranceValue *)> &check, double low, double high)
{
    // The window must be wider than 0.002 and its limits whole thousandths, or the probes would
    // not fall where the table expects them.
    const double mid = (low + high) / 2;
    // Example for the window -1.5 to -0.75: -1.499 passes, while -1.4996 rounds to -1.500, lies on
    // the limit and fails.
    const struct
    {
        double value;
        bool passed;
    } probes[] = {
        {mid, true}, {low + 0.001, true}, {high - 0.001, true},
        // On a limit, also once rounded to the thousandth.
        {low, false}, {high, false}, {low + 0.0004, false}, {high - 0.0004, false},
        {low - 0.01, false}, {high + 0.01, false},
    };
    for (const auto &p : probes) {
        // The record starts with the opposite verdict and zero limits, so a check that writes
        // nothing is noticed.
        ToleranceValue v{p.value, 0.0, 0.0, !p.passed};
        check(&v);
        QCOMPARE(v.value, p.value);
        // QCOMPARE allows doubles a tiny relative difference, which is needed here because the
        // rows get their limits by adding and subtracting binary fractions. A failure leaves this
        // helper, but the calling test function goes on.
        QCOMPARE(v.lowLimit, low);
        QCOMPARE(v.highLimit, high);
        QVERIFY2(v.passed == p.passed, qPrintable(QString::number(p.value, 'g', 12)));
    }
}

// The parameter file of the desktop run folder; empty when ctest did not say
// where the sources are.
QString developmentParams()
{
    // An unset and an empty variable count the same. Callers test for the empty result and skip
    // before they use the path.
    if (qEnvironmentVariableIsEmpty("VYX_SOURCE_DIR"))
        return {};
    return qEnvironmentVariable("VYX_SOURCE_DIR") + "/platform/rundata/vyx/imageprocessing/params.xml";
}

// Judges `value` as the pitch of a passenger car's low beam with `rake`: the
// verdict must be `passed`, the limits exactly the decimals `low` and `high`.
void verifyLowBeam(const IToleranceChecker &checker, double rake, double value, double low, double high, bool passed)
{
    // Starts with the wrong verdict, so that checkVertical has to write the right one.
    ToleranceValue v{value, 0.0, 0.0, !passed};
    // Vehicle type 1 selects the passenger-car attributes, whose vertical allowances are at
    // indices 4 (above) and 5 (below).
    checker.checkVertical(&v, Measurement::LowBeam, 1, rake, 0.0);
    // Seventeen significant digits tell two different doubles apart, so the message shows even a
    // limit that is off in its last bit.
    const QString at = QStringLiteral("value %1, limits (%2, %3)")
                           .arg(value, 0, 'g', 17)
                           .arg(v.lowLimit, 0, 'g', 17)
                           .arg(v.highLimit, 0, 'g', 17);
    // Compared with ==, unlike in verifyWindow: the limits must be the very doubles of the written
    // decimals, and QCOMPARE would let a difference in the last bit through.
    QVERIFY2(v.lowLimit == low && v.highLimit == high, qPrintable(at));
    QVERIFY2(v.passed == passed, qPrintable(at));
}

} // namespace

// QtTest runs init and cleanup around each data row, so a checker does not meet parameter files
// written for an earlier row.
class TestToleranceChecker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readerStoresEachAttributeAtItsIndex();
    void readerStopsAtValueThatIsNoNumber_data();
    void readerStopsAtValueThatIsNoNumber();
    void readerKeepsValuesBeforeMalformedXml();
    void readerFailsOnMissingFileAndChangesNothing();
    void developmentFileOpensEveryWindow();

    void laterFileOverridesOnlyWhatItHolds();
    void noFileClosesEveryWindow();

    void checkVertical_data();
    void checkVertical();
    void checkHorizontal_data();
    void checkHorizontal();
    void typesWithoutWindowLeaveRecordUntouched();
    void getTolerances_data();
    void getTolerances();

    void valueOnDecimalLimitIsOut_data();
    void valueOnDecimalLimitIsOut();
    void storedThousandthsCutTowardZero_data();
    void storedThousandthsCutTowardZero();
    void liveValueGetsVerdictOfStoredForm_data();
    void liveValueGetsVerdictOfStoredForm();

private:
    // A checker over the SD-card file holding param(i) for every index.
    std::unique_ptr<ToleranceChecker> checkerWithAllWindows();
    // A checker over the development file on the SD card.
    std::unique_ptr<const ToleranceChecker> developmentChecker();
    // Static, as it touches no fixture state: it declares the table columns that checkVertical and
    // checkHorizontal share.
    static void addCheckColumns();

    std::unique_ptr<vyx::test::TempRoot> m_root;
    // The working directory belongs to the whole process, so it has to be put back after each row.
    QString m_previousDir;
};

void TestToleranceChecker::init()
{
    m_root = std::make_unique<vyx::test::TempRoot>();
    m_previousDir = QDir::currentPath();
    // Three levels deep, so that "../../../" from here leads to the root and the relative
    // parameter path stays inside the fixture.
    const QString work = QString::fromStdString(m_root->mkdir("/work/bin/gui"));
    QVERIFY(QDir::setCurrent(work));
}

void TestToleranceChecker::cleanup()
{
    // The working directory lies under m_root, so the process leaves it before the root is
    // released.
    QDir::setCurrent(m_previousDir);
    m_root.reset();
}

// The file holds every index and lies at the SD-card place alone, so the windows of this checker
// come from param() and nothing else.
std::unique_ptr<ToleranceChecker> TestToleranceChecker::checkerWithAllWindows()
{
    QMap<int, double> values;
    for (int i = 0; i < ToleranceParams::Count; ++i)
        values.insert(i, param(i));
    m_root->write(kSdCard, paramsXml(numbers(values)));
    return std::make_unique<ToleranceChecker>();
}

// Needs a non-empty developmentParams(); the tests that call this skip first when it is empty.
std::unique_ptr<const ToleranceChecker> TestToleranceChecker::developmentChecker()
{
    m_root->write(kSdCard, vyx::test::readFile(developmentParams().toStdString()));
    return std::make_unique<const ToleranceChecker>();
}

void TestToleranceChecker::readerStoresEachAttributeAtItsIndex()
{
    // Each index gets a value of its own, so two attributes swapped in the reader would show.
    QMap<int, double> values;
    for (int i = 0; i < ToleranceParams::Count; ++i)
        values.insert(i, i + 0.25);
    std::string xml = paramsXml(numbers(values));
    // Look-alikes in the wrong element are ignored.
    xml.insert(xml.find("</params>"),
               "<other tolerance_outer_high_beam_in_percent_x=\"99\"/><spotlight_bmw goal_position_offset_x=\"99\"/>"
               "<vhdg_ford2 goal_position_offset_y=\"99\"/>");
    // The look-alikes stand behind the real values, so a reader that took one would overwrite a
    // stored number with 99. Two of them have a known element but the wrong axis.
    const QString path = QString::fromStdString(m_root->write("/p.xml", xml));

    ToleranceParams params;
    QVERIFY(ToleranceParamsReader::read(params, path));
    for (int i = 0; i < ToleranceParams::Count; ++i)
        QCOMPARE(params[i], i + 0.25);
}

void TestToleranceChecker::readerStopsAtValueThatIsNoNumber_data()
{
    QTest::addColumn<QString>("broken");
    QTest::newRow("text") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("decimal comma") << "1,5";
    // Not finite: an infinite window would pass every beam.
    QTest::newRow("infinite") << "inf";
    QTest::newRow("not a number") << "nan";
}

void TestToleranceChecker::readerStopsAtValueThatIsNoNumber()
{
    QFETCH(QString, broken);
    const QString path = QString::fromStdString(
        m_root->write("/p.xml", paramsXml({{0, "1.5"}, {1, broken}, {2, "2.5"}, {kGoalX, "3.5"}})));
    // A new ToleranceParams holds zeros, which the last check on kGoalX relies on. Indices 1 and 2
    // get other values first, to tell "set to 0" from "left alone".
    ToleranceParams params;
    params[1] = 7.0;
    params[2] = 8.0;

    // Has to be announced before the call: QtTest then expects exactly this message and fails the
    // test if it does not come.
    QTest::ignoreMessage(QtDebugMsg, "Error conversion from Xml string to double");
    QVERIFY(!ToleranceParamsReader::read(params, path));
    // Index 0 is stored as 1.5, the broken index 1 becomes 0.0, and reading ends there. Index 2
    // therefore keeps 8.0 instead of taking 2.5, and the goal element is not reached. The result
    // is false although part of the file was taken.
    QCOMPARE(params[0], 1.5);
    QCOMPARE(params[1], 0.0);
    QCOMPARE(params[2], 8.0);
    QCOMPARE(params[kGoalX], 0.0);
}

void TestToleranceChecker::readerKeepsValuesBeforeMalformedXml()
{
    // The closing params tag does not match the open oops element, and that is where an XML reader
    // has to stop. The goal behind it is well formed but must not be taken.
    const std::string xml = "<params><hysteresis tolerance_outer_high_beam_in_percent_x=\"1.5\"/><oops></params>"
                            "<vhdg_ford2 goal_position_offset_x=\"3.5\"/>";
    const QString path = QString::fromStdString(m_root->write("/p.xml", xml));
    ToleranceParams params;
    // Malformed XML still gives true, unlike a value that is no number: what came before the error
    // is kept and counts as a successful read.
    QVERIFY(ToleranceParamsReader::read(params, path));
    QCOMPARE(params[ToleranceParams::HighBeamX], 1.5);
    QCOMPARE(params[kGoalX], 0.0);
}

void TestToleranceChecker::readerFailsOnMissingFileAndChangesNothing()
{
    ToleranceParams params;
    // Set to something other than 0, so that a reader clearing the parameters before it opens the
    // file would be noticed.
    params[3] = 4.0;
    QVERIFY(!ToleranceParamsReader::read(params, QString::fromStdString(m_root->file("/none.xml"))));
    QCOMPARE(params[3], 4.0);
}

// The parameter file of the desktop run folder.
void TestToleranceChecker::developmentFileOpensEveryWindow()
{
    if (developmentParams().isEmpty())
        QSKIP("VYX_SOURCE_DIR is set by ctest");
    ToleranceParams params;
    QVERIFY(ToleranceParamsReader::read(params, developmentParams()));
    // The loop covers the attributes in kNames. Index 35 is left out: it is a goal position and
    // not a width.
    for (int i = 0; i < kSpotGoalY; ++i)
        QVERIFY2(params[i] > 0.0, kNames[i]);
    QVERIFY(params[kGoalX] > 0.0);
}

void TestToleranceChecker::laterFileOverridesOnlyWhatItHolds()
{
    // High beam: x 12, y_top 13, y_bottom 14. General low beam: x 9, y_top 10.
    m_root->write(kRelative, paramsXml({{9, "4"}, {12, "1"}, {13, "1"}, {14, "1"}}));
    // A broken value closes its window and ends this file; the next file is still read.
    m_root->write(kSystem, paramsXml({{9, "abc"}, {10, "5"}, {12, "2"}}));
    m_root->write(kSdCard, paramsXml({{13, "3"}}));

    QTest::ignoreMessage(QtDebugMsg, "Error conversion from Xml string to double");
    // The relative file sets 9 to 4 and 12, 13 and 14 to 1. The system file sets 9 to 0 and ends
    // there, so its values for 10 and 12 are lost. The SD card then raises 13 to 3. The high beam
    // gets 1 to each side, 1 below and 3 above; the low beam is left with zeros.
    ToleranceChecker checker;
    const struct
    {
        int beamType;
        bool vertical;
        double lower;
        double upper;
    } cases[] = {
        {Measurement::HighBeam, false, 1.0, 1.0}, // the system file's 2 was not reached
        {Measurement::HighBeam, true, 1.0, 3.0},
        {Measurement::LowBeam, false, 0.0, 0.0},
        {Measurement::LowBeam, true, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        // Starts at -1, so that an expected 0.0 must have been written by the call.
        double lower = -1.0;
        double upper = -1.0;
        // Vehicle type 3 selects the general low-beam attributes, indices 9 to 11.
        checker.getTolerances(c.beamType, 3, c.vertical, lower, upper);
        QCOMPARE(lower, c.lower);
        QCOMPARE(upper, c.upper);
    }
}

void TestToleranceChecker::noFileClosesEveryWindow()
{
    // With zero allowances both limits equal the nominal value, and a value on a limit fails. So
    // even 0.0 at rake 0 is out, although it is exactly nominal.
    ToleranceChecker checker;
    // Relies on the beam types being consecutive numbers between these two. A type added behind
    // the last one needs a new bound here and, if it lacks a window, an entry in the conditions
    // below.
    for (int beamType = Measurement::UnspecifiedBeam; beamType <= Measurement::AfsPeugeotRenault; ++beamType) {
        for (const bool right : {false, true}) {
            ToleranceValue vertical{0.0, 0.0, 0.0, true};
            ToleranceValue horizontal{0.0, 0.0, 0.0, true};
            checker.checkVertical(&vertical, beamType, 1, 0.0, 0.0);
            checker.checkHorizontal(&horizontal, beamType, right, 1);
            const bool verticalWindow = beamType != Measurement::UnspecifiedBeam && beamType != Measurement::AfsVhdgBmw
                && beamType != Measurement::AfsVhdgAudi && beamType != Measurement::AfsVhdgAudi2
                && beamType != Measurement::AfsVhdgFord && beamType != Measurement::AfsVhdgFord2
                && beamType != Measurement::AfsPeugeotRenault;
            const bool horizontalWindow = beamType != Measurement::UnspecifiedBeam
                && beamType != Measurement::FogLight && beamType != Measurement::AfsVhdgAudi
                && beamType != Measurement::AfsVhdgAudi2;
            // The records start as passed, so a type without a window keeps true, while one with a
            // closed window turns to false.
            QCOMPARE(vertical.passed, !verticalWindow);
            QCOMPARE(horizontal.passed, !horizontalWindow);
        }
    }
}

// The order must match the << chains in both data functions, as values are assigned by position.
// Columns an axis does not use are filled all the same: rightSide is false in vertical rows, both
// rakes are 0 in horizontal ones.
void TestToleranceChecker::addCheckColumns()
{
    QTest::addColumn<int>("beamType");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<bool>("rightSide");
    QTest::addColumn<double>("rake");
    QTest::addColumn<double>("fogRake");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
}

void TestToleranceChecker::checkVertical_data()
{
    addCheckColumns();
    // Nominal minus the "below" allowance, nominal plus the "above" one.
    const auto row = [](const char *name, int beamType, int vehicleType, double rake, double fogRake, double nominal,
                        int below, int above) {
        QTest::newRow(name) << beamType << vehicleType << false << rake << fogRake << nominal - param(below)
                            << nominal + param(above);
    };
    // Low beams: the window follows the vehicle type; the rake points below the horizon.
    QTest::newRow("low beam, passenger car, worked example")
        << int(Measurement::LowBeam) << 1 << false << 1.0 << 0.0 << -1.5 << -0.75;
    // The nominal pitch is minus the rake, so this window runs from -1.2 - 0.3 = -1.5 to -1.2 +
    // 0.2 = -1.0.
    row("low beam, narrow", Measurement::LowBeam, 0, 1.2, 0.0, -1.2, 2, 1);
    // The sign of the rake does not matter: -1.0 gives the same window as 1.0 in the worked
    // example, -1.5 to -0.75.
    row("low beam, negative rake", Measurement::LowBeam, 1, -1.0, 0.0, -1.0, 5, 4);
    row("symmetric, non-pc", Measurement::LowBeamSymmetric, 2, 0.8, 0.0, -0.8, 8, 7);
    row("vol, general", Measurement::VolLowBeam, 3, 1.0, 0.0, -1.0, 11, 10);
    // Vehicle type -1 ends at the same general attributes as type 3, so an unknown vehicle still
    // gets a window.
    row("vor, unknown vehicle type", Measurement::VorLowBeam, -1, 1.0, 0.0, -1.0, 11, 10);
    // High beam and fog light.
    row("high beam ignores rake", Measurement::HighBeam, 0, 1.2, 2.0, 0.0, 14, 13);
    // Uses fogRake 2.0 and not rake 1.2: the window runs from -2.0 - 1.7 = -3.7 to -2.0 + 1.6 =
    // -0.4.
    row("fog light uses fog rake", Measurement::FogLight, 0, 1.2, 2.0, -2.0, 16, 15);
    row("fog light, negative fog rake", Measurement::FogLight, 0, 1.2, -2.0, -2.0, 16, 15);
    // Maker-specific beams.
    row("vw", Measurement::AfsVhdgVw, 0, 1.2, 2.0, -1.2, 19, 18);
    row("daimler", Measurement::AfsVhdgDaimler, 3, -1.2, 2.0, -1.2, 22, 21);
    // Like the high beam, this one is centred on 0 whatever the rake: -3.5 to 3.4.
    row("tesla", Measurement::AfsTesla, 1, 1.2, 2.0, 0.0, 34, 33);
    // The spot light aims at its goal.
    row("bmw spot light", Measurement::AfsSpotLightBmw, 1, 1.2, 2.0, param(kSpotGoalY), 31, 30);
}

void TestToleranceChecker::checkVertical()
{
    QFETCH(int, beamType);
    QFETCH(int, vehicleType);
    QFETCH(double, rake);
    QFETCH(double, fogRake);
    QFETCH(double, low);
    QFETCH(double, high);
    // rightSide is not fetched, because the vertical check takes no side.
    const auto checker = checkerWithAllWindows();
    verifyWindow([&](ToleranceValue *v) { checker->checkVertical(v, beamType, vehicleType, rake, fogRake); }, low,
                 high);
}

void TestToleranceChecker::checkHorizontal_data()
{
    addCheckColumns();
    // Horizontal windows reach equally far to both sides of the nominal value, so one index serves
    // for both limits.
    const auto row = [](const char *name, int beamType, int vehicleType, bool right, double nominal, int halfWidth) {
        QTest::newRow(name) << beamType << vehicleType << right << 0.0 << 0.0 << nominal - param(halfWidth)
                            << nominal + param(halfWidth);
    };
    row("low beam, narrow", Measurement::LowBeam, 0, false, 0.0, 0);
    row("low beam, passenger car", Measurement::LowBeam, 1, true, 0.0, 3);
    row("symmetric, non-pc", Measurement::LowBeamSymmetric, 2, false, 0.0, 6);
    row("vol, general", Measurement::VolLowBeam, 3, true, 0.0, 9);
    // Vehicle type 42, like 3, ends at index 9, which gives -1.0 to 1.0.
    row("vor, unknown vehicle type", Measurement::VorLowBeam, 42, false, 0.0, 9);
    row("high beam", Measurement::HighBeam, 0, false, 0.0, 12);
    row("vw", Measurement::AfsVhdgVw, 0, false, 0.0, 17);
    row("bmw", Measurement::AfsVhdgBmw, 0, true, 0.0, 23);
    row("daimler", Measurement::AfsVhdgDaimler, 0, false, 0.0, 20);
    row("ford", Measurement::AfsVhdgFord, 0, false, 0.0, 26);
    row("tesla", Measurement::AfsTesla, 0, true, 0.0, 32);
    row("bmw spot light", Measurement::AfsSpotLightBmw, 0, false, 0.0, 29);
    // Goal beams aim outwards on each side.
    row("ford2 left", Measurement::AfsVhdgFord2, 0, false, -param(kGoalX), 27);
    // The half-width param(27) is 2.8 and the goal 2.0, so the window is -0.8 to 4.8 here and -4.8
    // to 0.8 on the left.
    row("ford2 right", Measurement::AfsVhdgFord2, 0, true, param(kGoalX), 27);
    QTest::newRow("peugeot left, worked example")
        << int(Measurement::AfsPeugeotRenault) << 0 << false << 0.0 << 0.0 << -3.0 << -1.0;
    // The goal of 2.0 is the value param() gives for kGoalX; with a half-width of 1.0 the window
    // is 1.0 to 3.0, and the left side mirrors it.
    QTest::newRow("peugeot right, worked example")
        << int(Measurement::AfsPeugeotRenault) << 0 << true << 0.0 << 0.0 << 1.0 << 3.0;
}

void TestToleranceChecker::checkHorizontal()
{
    QFETCH(int, beamType);
    QFETCH(int, vehicleType);
    QFETCH(bool, rightSide);
    QFETCH(double, low);
    QFETCH(double, high);
    const auto checker = checkerWithAllWindows();
    verifyWindow([&](ToleranceValue *v) { checker->checkHorizontal(v, beamType, rightSide, vehicleType); }, low,
                 high);
}

void TestToleranceChecker::typesWithoutWindowLeaveRecordUntouched()
{
    const auto checker = checkerWithAllWindows();
    // Compares exactly, as the record must be untouched and not merely close to what it was.
    const auto same = [](const ToleranceValue &a, const ToleranceValue &b) {
        return a.value == b.value && a.lowLimit == b.lowLimit && a.highLimit == b.highLimit && a.passed == b.passed;
    };
    // A real check would not leave such a record: 0.3 lies below the limit 7.0 and is still marked
    // as passed. Writing either the limits or a fresh verdict would therefore show.
    const ToleranceValue set{0.3, 7.0, 8.0, true};
    const int noVertical[] = {Measurement::UnspecifiedBeam, Measurement::AfsVhdgBmw, Measurement::AfsVhdgAudi,
                              Measurement::AfsVhdgAudi2, Measurement::AfsVhdgFord, Measurement::AfsVhdgFord2,
                              Measurement::AfsPeugeotRenault, 17, -1, 1000};
    // Differs from the list above: the fog light has no horizontal window, while several
    // maker-specific beams have a horizontal one but no vertical one. The last three numbers are
    // no beam types.
    const int noHorizontal[] = {Measurement::UnspecifiedBeam, Measurement::FogLight, Measurement::AfsVhdgAudi,
                                Measurement::AfsVhdgAudi2, 17, -1, 1000};
    for (const int beamType : noVertical) {
        ToleranceValue v = set;
        checker->checkVertical(&v, beamType, 1, 1.0, 1.0);
        QVERIFY2(same(v, set), qPrintable(QString::number(beamType)));
    }
    for (const int beamType : noHorizontal) {
        for (const bool right : {false, true}) {
            ToleranceValue v = set;
            checker->checkHorizontal(&v, beamType, right, 1);
            QVERIFY2(same(v, set), qPrintable(QString::number(beamType)));
        }
    }
    // A null record is ignored.
    checker->checkVertical(nullptr, Measurement::LowBeam, 1, 1.0, 1.0);
    checker->checkHorizontal(nullptr, Measurement::LowBeam, true, 1);
}

void TestToleranceChecker::getTolerances_data()
{
    QTest::addColumn<int>("beamType");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    // Must equal the start value in getTolerances, since it stands for "not written". The
    // allowances here are positive, so it cannot be mistaken for one.
    const double unchanged = -99.0;
    // The results are widths and not limits: lower is the allowance below, 0.5, and upper the one
    // above, 0.25, with no sign and no rake in them.
    QTest::newRow("low beam vertical, pc") << int(Measurement::LowBeam) << 1 << true << param(5) << param(4);
    QTest::newRow("vor vertical, general") << int(Measurement::VorLowBeam) << 7 << true << param(11) << param(10);
    QTest::newRow("symmetric horizontal, non-pc")
        << int(Measurement::LowBeamSymmetric) << 2 << false << param(6) << param(6);
    QTest::newRow("vol horizontal, narrow") << int(Measurement::VolLowBeam) << 0 << false << param(0) << param(0);
    QTest::newRow("high beam vertical") << int(Measurement::HighBeam) << 0 << true << param(14) << param(13);
    QTest::newRow("high beam horizontal") << int(Measurement::HighBeam) << 0 << false << param(12) << param(12);
    QTest::newRow("fog vertical") << int(Measurement::FogLight) << 0 << true << param(16) << param(15);
    // The other windows are not reported.
    QTest::newRow("fog horizontal") << int(Measurement::FogLight) << 0 << false << unchanged << unchanged;
    QTest::newRow("vw vertical") << int(Measurement::AfsVhdgVw) << 0 << true << unchanged << unchanged;
    QTest::newRow("peugeot horizontal") << int(Measurement::AfsPeugeotRenault) << 0 << false << unchanged
                                        << unchanged;
    QTest::newRow("spot vertical") << int(Measurement::AfsSpotLightBmw) << 0 << true << unchanged << unchanged;
    QTest::newRow("unspecified") << int(Measurement::UnspecifiedBeam) << 0 << true << unchanged << unchanged;
    QTest::newRow("out of range") << 17 << 0 << false << unchanged << unchanged;
}

void TestToleranceChecker::getTolerances()
{
    QFETCH(int, beamType);
    QFETCH(int, vehicleType);
    QFETCH(bool, vertical);
    const auto checker = checkerWithAllWindows();
    double lower = -99.0;
    double upper = -99.0;
    // Reached through the interface, as the report does.
    IToleranceChecker *asInterface = checker.get();
    asInterface->getTolerances(beamType, vehicleType, vertical, lower, upper);
    QTEST(lower, "lower");
    QTEST(upper, "upper");
}

// The development file's passenger-car low beam allows 0.3 above and 0.5
// below the rake; nominal +- allowance misses these decimals in binary.
void TestToleranceChecker::valueOnDecimalLimitIsOut_data()
{
    QTest::addColumn<double>("rake");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // From -1.2 the window goes 0.5 down to -1.7 and 0.3 up to -0.9. The sums come close to these
    // decimals, but the checker must deliver exactly the doubles written here.
    QTest::newRow("rake 1.2") << 1.2 << -1.7 << -0.9;
    QTest::newRow("rake 0.7") << 0.7 << -1.2 << -0.4;
    QTest::newRow("rake 1.4") << 1.4 << -1.9 << -1.1;
}

void TestToleranceChecker::valueOnDecimalLimitIsOut()
{
    if (developmentParams().isEmpty())
        QSKIP("VYX_SOURCE_DIR is set by ctest");
    QFETCH(double, rake);
    QFETCH(double, low);
    QFETCH(double, high);
    const auto checker = developmentChecker();
    // On a limit, as a double or as the 32-bit float a live value arrives in.
    for (const double onLimit : {low, high, double(float(low)), double(float(high))})
        verifyLowBeam(*checker, rake, onLimit, low, high, false);
    // A thousandth further in, the value passes, so the test pins both the last value that fails
    // and the first that passes.
    verifyLowBeam(*checker, rake, low + 0.001, low, high, true);
    verifyLowBeam(*checker, rake, high - 0.001, low, high, true);
}

void TestToleranceChecker::storedThousandthsCutTowardZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qlonglong>("thousandths");
    // -1.9996 times 1000 is -1999.6, which loses its fraction and gives -1999; rounding to the
    // nearest would give -2000.
    QTest::newRow("negative") << -1.9996 << -1999LL;
    QTest::newRow("positive") << 1.9996 << 1999LL;
    QTest::newRow("below one thousandth") << -0.0009 << 0LL;
    // Binary rounding just below the thousandth is not cut away.
    QTest::newRow("double 1.001") << 1.001 << 1001LL;
    // -0.9f is about -0.89999998, so times 1000 it falls just short of -900, and a bare cut would
    // give -899.
    QTest::newRow("float -0.9") << double(-0.9f) << -900LL;
    QTest::newRow("float 0.7") << double(0.7f) << 700LL;
    QTest::newRow("float lux") << double(1234.567f) << 1234567LL;
}

void TestToleranceChecker::storedThousandthsCutTowardZero()
{
    QFETCH(double, value);
    QFETCH(qlonglong, thousandths);
    // value() needs a result to be there, so this table holds numbers that can be stored and no
    // others.
    QCOMPARE(qlonglong(ToleranceChecker::storedThousandths(value).value()), thousandths);
    // Read back as the history does.
    QVERIFY(ToleranceChecker::storedValue(value) == double(thousandths) / 1000.0);
}

// Judging a live value directly (to the nearest thousandth) and judging what
// the history keeps of it (cut toward zero) can differ; the stored form rules.
void TestToleranceChecker::liveValueGetsVerdictOfStoredForm_data()
{
    QTest::addColumn<double>("live");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("passed");
    // Window (-1.7, -0.9): rake 1.2.
    QTest::newRow("float on upper limit") << double(-0.9f) << -0.9 << false;
    QTest::newRow("float on lower limit") << double(-1.7f) << -1.7 << false;
    QTest::newRow("float a thousandth inside") << double(-0.901f) << -0.901 << true;
    // -0.9006 is -900.6 thousandths. The nearest one, -901, lies inside the window, but the cut
    // gives -900, which is on the limit and fails.
    QTest::newRow("inside, cut onto upper limit") << -0.9006 << -0.9 << false;
    // The reverse case: the nearest thousandth to -1699.6 is -1700, on the limit, but the cut
    // gives -1699, which is inside and passes.
    QTest::newRow("on lower limit, cut inside") << -1.6996 << -1.699 << true;
}

void TestToleranceChecker::liveValueGetsVerdictOfStoredForm()
{
    if (developmentParams().isEmpty())
        QSKIP("VYX_SOURCE_DIR is set by ctest");
    QFETCH(double, live);
    QFETCH(double, stored);
    QFETCH(bool, passed);
    const auto checker = developmentChecker();
    // Compares exactly: the stored form must be the same double as the decimal written in the row.
    QVERIFY(ToleranceChecker::storedValue(live) == stored);
    // Both routes must agree: the live value taken through storedValue first, and the decimal as
    // it is read back later.
    verifyLowBeam(*checker, 1.2, ToleranceChecker::storedValue(live), -1.7, -0.9, passed);
    verifyLowBeam(*checker, 1.2, stored, -1.7, -0.9, passed);
}

// These tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestToleranceChecker)
#include "test_tolerancechecker.moc"
