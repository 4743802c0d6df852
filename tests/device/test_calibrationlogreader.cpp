/*
 * Checks how CalibrationLogReader decides from calib.xml and the offsets file whether a device
 * part is calibrated, and how it turns the log into display text and field lists. Tests put their
 * input files under a temporary root and then ask a reader. Slots ending in _data fill a table,
 * and the slot of the same name runs once for each row. Several answers are read through the
 * method and again through the Qt property of the same name.
 */
#include "calibrationlogreader.h"
#include "temproot.h"

#include <QTest>

#include <memory>

namespace {
const char kCalibXml[] = "/mnt/sdcard/.vyx5/imageprocessing/calib.xml";
const char kOffsets[] = "/mnt/sdcard/.vyx5/inclinometerservice/production.offsets";
const char kLog[] = "/mnt/sdcard/.vyx5/log/calibrations.log";
const char kNoLog[] = "Cannot read calibration.log";

// A calib.xml in the service's layout with the given attributes per part.
std::string calibXml(const char *hv, const char *blackLevel, const char *illumination, const char *extra = "")
{
    // Arguments go in as raw attribute text. An empty one gives an element without attributes, so
    // the reader's defaults apply to it; extra takes whole elements.
    return std::string("<?xml version=\"1.0\"?>\n<calibration magic_number=\"0x56595835\">")
        + "<hv " + hv + "/><blacklevel " + blackLevel + "/><illumination " + illumination + "/>" + extra
        + "</calibration>\n";
}
} // namespace

class TestCalibrationLogReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well, so files written for one row cannot reach
    // the next.
    void init() { m_root = std::make_unique<vyx::test::TempRoot>(); }
    void cleanup() { m_root.reset(); }

    void calibratedAnswers_data();
    void calibratedAnswers();
    void inclinometerFollowsOffsetsFile();
    void logText_data();
    void logText();
    void missingLogGivesFixedText();
    void entriesAreTheLinesFields();
    void logReadingRestoresDefaults();
    void developmentFilesShowACalibratedDevice();

private:
    std::unique_ptr<vyx::test::TempRoot> m_root;
};

void TestCalibrationLogReader::calibratedAnswers_data()
{
    QTest::addColumn<QByteArray>("xml"); // empty: no calib.xml
    QTest::addColumn<bool>("blackLevel");
    QTest::addColumn<bool>("hv");
    QTest::addColumn<bool>("illumination");

    // Expected answers come in the order black level, hv, illumination, while calibXml takes hv
    // first.
    const auto row = [](const char *name, const std::string &xml, bool bl, bool hv, bool il) {
        QTest::newRow(name) << QByteArray::fromStdString(xml) << bl << hv << il;
    };
    row("no file", "", false, false, false);
    // Values are compared as numbers, not as text: 320.0 and 240 both equal their defaults.
    row("defaults written out",
        calibXml("hv_version=\"100\" pos_x=\"320.0\" pos_y=\"240\" angle_x=\"0\" angle_y=\"0.0\"",
                 "bl_version=\"150\" register_value=\"50.0\"",
                 "il_version=\"100\" offset_value=\"10\" lux_64=\"90\" lux_32=\"60\" lux_1=\"1.5\""),
        false, false, false);
    // One differing value per part is enough, here 0.25 against 0, 51.5 against 50 and 1.6 against
    // 1.5. Attributes left out do not count as changed.
    row("old versions, every value changed",
        calibXml("hv_version=\"100\" angle_y=\"0.25\"", "bl_version=\"150\" register_value=\"51.5\"",
                 "il_version=\"100\" lux_1=\"1.6\""),
        true, true, true);
    // A part without a version is judged by its values too: 321 and 11 differ from 320 and 10,
    // while 50 is the default.
    row("old versions, position and offset changed",
        calibXml("pos_x=\"321\"", "register_value=\"50\"", "offset_value=\"11\""), false, true, true);
    row("old version, flag element alone", calibXml("", "", "", "<blacklevel2/><illumination2/>"), true, false,
        true);
    // Newer versions are calibrated only by their marker element.
    row("new versions with markers",
        calibXml("hv_version=\"201\" pos_x=\"330\"", "bl_version=\"201\" register_value=\"50\"",
                 "il_version=\"201\" lux_64=\"90\"", "<cal><blacklevel2/><illumination2 x=\"1\"/></cal>"),
        true, false, true);
    // The values 330, 51 and 80 all differ from the defaults, yet above version 200 they no longer
    // count.
    row("new versions without markers",
        calibXml("hv_version=\"201\" pos_x=\"330\"", "bl_version=\"201\" register_value=\"51\"",
                 "il_version=\"201\" lux_64=\"80\""),
        false, false, false);
    // Together with the 201 rows this pins the limit: 200 is still judged by values, 241 against
    // 240, 49 against 50 and 61 against 60.
    row("version 200 still compares values",
        calibXml("hv_version=\"200\" pos_y=\"241\"", "bl_version=\"200\" register_value=\"49\"",
                 "il_version=\"200\" lux_32=\"61\""),
        true, true, true);
    // A damaged file proves nothing.
    row("value is no number", calibXml("pos_x=\"321\"", "register_value=\"5x\"", "lux_1=\"2\""), false, false,
        false);
    // A version must be a whole number, otherwise the changed pos_x counts for nothing. In the row
    // before, one bad register_value likewise voids the changes in the other two parts.
    row("version is no number", calibXml("hv_version=\"1.5\" pos_x=\"321\"", "", ""), false, false, false);
    // The changed value and the blacklevel2 marker stand complete before the cut, but must not
    // count, because the document never parses to its end.
    row("cut off", "<calibration><blacklevel register_value=\"51.5\"/><blacklevel2/><illum", false, false, false);
}

void TestCalibrationLogReader::calibratedAnswers()
{
    QFETCH(QByteArray, xml);
    // Leaving the file out makes the reader meet a missing calib.xml, not an empty one.
    if (!xml.isEmpty())
        m_root->write(kCalibXml, xml.toStdString());
    // Answers are the same when asked directly and after the log was read.
    for (const bool withLog : {false, true}) {
        // A new reader for each pass keeps the first pass from supplying the answers of the
        // second.
        CalibrationLogReader reader;
        if (withLog) {
            m_root->write(kLog, "t,BL,1\n");
            QVERIFY(reader.calibrationLog() != QLatin1String(kNoLog));
        }
        QTEST(reader.blackLevelCalibrated(), "blackLevel");
        QTEST(reader.hvCalibrated(), "hv");
        QTEST(reader.illuminationCalibrated(), "illumination");
        // An undeclared property would read as false, so only rows expecting true would notice its
        // loss.
        QCOMPARE(reader.property("blackLevelCalibrated").toBool(), reader.blackLevelCalibrated());
    }
}

void TestCalibrationLogReader::inclinometerFollowsOffsetsFile()
{
    CalibrationLogReader reader;
    QVERIFY(!reader.inclinometerCalibrated());
    // Existence alone decides, so an empty file will do. The same reader is asked before and
    // after, which rules out a remembered answer.
    m_root->write(kOffsets, "");
    QVERIFY(reader.inclinometerCalibrated());
    QVERIFY(reader.property("inclinometerCalibrated").toBool());
}

void TestCalibrationLogReader::logText_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("text");
    QTest::newRow("hv line") << QByteArray("2024-03-01 10:00:00,HV,320.5,240.25,0.1\n")
                             << "2024-03-01 10:00:00 - HV: \n   320.5, 240.25, 0.1\n";
    QTest::newRow("every code")
        << QByteArray("t1,BL,51.5\nt2,IL,90,60,1.5\nt3,IS,0.1,0.2\nt4,HV\n")
        << "t1 - Blacklevel: \n   51.5\nt2 - Illumination: \n   90, 60, 1.5\nt3 - Inclinometer: \n   0.1, 0.2\n"
           "t4 - HV: \n   \n";
    // Without a known code the first two fields are joined with nothing between them, then the
    // rest follows with commas: t, XY and "1, 2" give "tXY1, 2".
    QTest::newRow("unknown code kept") << QByteArray("t,XY,1,2\n") << "tXY1, 2\n";
    QTest::newRow("single field") << QByteArray("just text") << "just text\n";
    QTest::newRow("empty lines skipped") << QByteArray("\nt,BL,1\n\n\nt,IS,2\n") << "t - Blacklevel: \n   1\nt - Inclinometer: \n   2\n";
    QTest::newRow("windows line ends") << QByteArray("t,BL,1\r\nt,IS,2\r\n")
                                       << "t - Blacklevel: \n   1\nt - Inclinometer: \n   2\n";
    // Fields are not trimmed, so " BL" is an unknown code and keeps its space.
    QTest::newRow("code only matches exactly") << QByteArray("t, BL,1\n") << "t BL1\n";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestCalibrationLogReader::logText()
{
    QFETCH(QByteArray, log);
    m_root->write(kLog, log.toStdString());
    CalibrationLogReader reader;
    QTEST(reader.calibrationLog(), "text");
    QTEST(reader.property("calibrationLog").toString(), "text");
}

void TestCalibrationLogReader::missingLogGivesFixedText()
{
    // The missing log must not stop calib.xml from being read, hence the hv check below.
    m_root->write(kCalibXml, calibXml("pos_x=\"321\"", "", ""));
    CalibrationLogReader reader;
    QCOMPARE(reader.calibrationLog(), QString(kNoLog));
    QVERIFY(reader.hvCalibrated());
    m_root->mkdir(kLog); // a folder where the log should be cannot be read either
    QCOMPARE(reader.calibrationLog(), QString(kNoLog));
}

void TestCalibrationLogReader::entriesAreTheLinesFields()
{
    CalibrationLogReader reader;
    QVERIFY(reader.calibrationEntries().isEmpty());
    // Empty lines give no entry, the empty field between two commas stays, and the carriage return
    // is dropped from x.
    m_root->write(kLog, "\nt1,HV,320.5,,x\r\n\nt2\n");
    const QVariantList entries = reader.calibrationEntries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].toStringList(), QStringList({"t1", "HV", "320.5", "", "x"}));
    QCOMPARE(entries[1].toStringList(), QStringList({"t2"}));
}

void TestCalibrationLogReader::logReadingRestoresDefaults()
{
    // Values of an earlier calib.xml do not survive a log reading of a newer one.
    m_root->write(kLog, "t,HV,1\n");
    m_root->write(kCalibXml, calibXml("pos_x=\"321\"", "register_value=\"51\"", "lux_1=\"2\""));
    CalibrationLogReader reader;
    reader.calibrationLog();
    QVERIFY(reader.hvCalibrated());
    // This file omits pos_x, register_value and lux_1, and its pos_y is the default. Any leftover
    // 321, 51 or 2 would turn an answer true.
    m_root->write(kCalibXml, calibXml("pos_y=\"240\"", "", ""));
    reader.calibrationLog();
    QVERIFY(!reader.hvCalibrated());
    QVERIFY(!reader.blackLevelCalibrated());
    QVERIFY(!reader.illuminationCalibrated());
}

// The calibration files of the desktop run folder.
void TestCalibrationLogReader::developmentFilesShowACalibratedDevice()
{
    if (qEnvironmentVariableIsEmpty("VYX_SOURCE_DIR"))
        QSKIP("VYX_SOURCE_DIR is set by ctest");
    const QString rundata = qEnvironmentVariable("VYX_SOURCE_DIR") + "/platform/rundata";
    for (const char *path : {kCalibXml, kOffsets, kLog}) {
        // QFile::copy creates no folders, so the parent must exist first.
        m_root->mkdir(QFileInfo(path).path().toStdString());
        QVERIFY(QFile::copy(rundata + path, QString::fromStdString(m_root->file(path))));
    }
    CalibrationLogReader reader;
    const QStringList log = reader.calibrationLog().split('\n');
    QCOMPARE(log.mid(0, 2), QStringList({"2026-03-02 09:14:07 - HV: ", "   318.5, 243.25, 0.12, -0.08"}));
    QCOMPARE(log.size(), 9); // four entries of two lines, and the end of the last
    QVERIFY(reader.inclinometerCalibrated());
    QVERIFY(reader.blackLevelCalibrated());
    QVERIFY(reader.hvCalibrated());
    QVERIFY(reader.illuminationCalibrated());
}

QTEST_GUILESS_MAIN(TestCalibrationLogReader)
#include "test_calibrationlogreader.moc"
