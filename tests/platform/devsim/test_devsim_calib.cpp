// The simulator's camera calibrations against a raw client playing the GUI
// program: the live stream of each calibration, the brightness stages, the
// written values before status 6, and the files as the GUI's reader sees
// them; failures leave the files byte for byte.

#include "devsimfixture.h"

#include "calibfiles.h"
#include "calibrationlogreader.h"
#include "fullmedium.h"
#include "msgcatalogue.h"
#include "namespaces.h"
#include "quorixpeer.h"

#include <QRegularExpression>
#include <QTest>

#include <cstring>

using devsimtest::DevSimBench;
using quorixtest::Frame;
using quorixtest::RawClient;
using vyx::test::readFile;

namespace {

const char *const CALIB_XML = "/mnt/sdcard/.vyx5/imageprocessing/calib.xml";
const char *const CALIB_LOG = "/mnt/sdcard/.vyx5/log/calibrations.log";

std::vector<uint8_t> word(uint32_t value)
{
    std::vector<uint8_t> out(4);
    std::memcpy(out.data(), &value, 4);
    return out;
}

bool isResult(const Frame &f)
{
    return f.header.appId == APP_ID_IMAGE_PROCESSING && f.header.msgId == MSG_ID_IP_MEASUREMENT_RESULT;
}

Msg_IP_MeasurementResult_t resultOf(const Frame &f)
{
    Msg_IP_MeasurementResult_t r{};
    std::memcpy(&r, f.payload.data(), std::min(sizeof r, f.payload.size()));
    return r;
}

// A result as its brightness ("88"), with "w" in front when it carries the
// written values (flags 128); a status as "status N".
QString brief(const Frame &f)
{
    if (!isResult(f)) {
        uint32_t status = 0;
        std::memcpy(&status, f.payload.data(), std::min<size_t>(4, f.payload.size()));
        return QString("status %1").arg(status);
    }
    const auto r = resultOf(f);
    return (r.flags == IP_RESULT_CALIB_WRITTEN ? "w" : "") + QString::number(double(r.lux));
}

std::string rundataCalibXml()
{
    return readFile(std::string(RUNDATA_DIR) + "/mnt/sdcard/.vyx5/imageprocessing/calib.xml");
}

} // namespace

class TestDevSimCalib : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void streamsOfEachCalibration();
    void brightnessStages();
    void writes_data();
    void writes();
    void firstWriteOnNewDevice();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void refusedWriteKeepsCalibXml_data();
    void refusedWriteKeepsCalibXml();

private:
    // Frames until a status (included), at most `limit`; leading results of
    // brightness `skip` (still on their way from before) are left out.
    QStringList untilStatus(const QString &skip = {}, int limit = 200);
    // Starts calibration `command`, asks for the write and returns
    // writeAnswer().
    QStringList calibrateAndWrite(uint32_t command);
    // What arrives up to the next status but the live results.
    QStringList writeAnswer();

    std::unique_ptr<DevSimBench> m_bench;
    std::unique_ptr<RawClient> m_gui;
};

void TestDevSimCalib::init()
{
    devsim::DevSimOptions options;
    options.roles = QStringList{"ip"};
    m_bench = std::make_unique<DevSimBench>(options);
    QVERIFY(m_bench->ready());
    m_gui = std::make_unique<RawClient>(m_bench->socket(), "gui");
    m_gui->subscribe({{APP_ID_IMAGE_PROCESSING, MSG_ID_IP_MEASUREMENT_RESULT},
                      {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_CALIB_STATUS}});
    QVERIFY(m_gui->sync());
    QCOMPARE(m_bench->sim().command("calib period=10 stage=3"), QString("OK"));
}

void TestDevSimCalib::cleanup()
{
    m_gui.reset();
    m_bench.reset();
}

QStringList TestDevSimCalib::untilStatus(const QString &skip, int limit)
{
    QStringList out;
    while (out.size() < limit && (out.isEmpty() || !out.back().startsWith("status"))) {
        const auto f = m_gui->receive(5000);
        if (!f)
            break;
        const QString b = brief(*f);
        if (!(out.isEmpty() && b == skip))
            out << b;
    }
    return out;
}

QStringList TestDevSimCalib::writeAnswer()
{
    QStringList seen = untilStatus();
    seen.erase(std::remove_if(seen.begin(), seen.end(),
                              [](const QString &b) { return !b.startsWith('w') && !b.startsWith("status"); }),
               seen.end());
    return seen;
}

QStringList TestDevSimCalib::calibrateAndWrite(uint32_t command)
{
    m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(command));
    m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(GUI_CALIB_WRITE_FIRST));
    m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(GUI_CALIB_WRITE_SECOND));
    return writeAnswer();
}

// Every start streams the values of the calibration in the result record: HV
// point and its percent (40 pixels a percent), angle y, black level,
// brightness; the measurement's stop ends it.
void TestDevSimCalib::streamsOfEachCalibration()
{
    QCOMPARE(m_bench->sim().command("calib hv-x=321.5 hv-y=236 angle-y=0.25 black=52 lux64=88"), QString("OK"));
    for (uint32_t command : {GUI_CALIB_START_BLACK_LEVEL, GUI_CALIB_START_HV, GUI_CALIB_START_HV_CHECK,
                             GUI_CALIB_START_ILLUMINATION}) {
        m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(command));
        const auto f = m_gui->receive(5000);
        QVERIFY(f && isResult(*f));
        const auto r = resultOf(*f);
        QCOMPARE(r.flags, 0u);
        QCOMPARE(r.hvPointX, 321.5f);
        QCOMPARE(r.hvPointY, 236.0f);
        QCOMPARE(r.yawPercent, float(1.5 / 40));
        QCOMPARE(r.pitchPercent, float(4.0 / 40));
        QCOMPARE(r.hvAngleY, 0.25f);
        QCOMPARE(r.blackLevel, 52.0f);
        QCOMPARE(r.lux, 88.0f);
    }
    Msg_GUI_MeasureCmd_t stop{};
    stop.command = GUI_MEASURE_STOP;
    std::vector<uint8_t> stopBytes(sizeof stop);
    std::memcpy(stopBytes.data(), &stop, sizeof stop);
    m_gui->send(APP_ID_GUI, MSG_ID_GUI_MEASURE_CMD, stopBytes);
    QVERIFY(!m_bench->sim().waitFor("calib: stopped", 5000).isEmpty());
    while (m_gui->receive(200)) {
    }
    QVERIFY(!m_gui->receive(300));
}

// Three results of each stage: 64 and 32 end in status 4 and wait for 6
// (their brightness goes on meanwhile), 1 ends in 5, then the check runs on
// at stage 64's brightness without statuses.
void TestDevSimCalib::brightnessStages()
{
    QCOMPARE(m_bench->sim().command("calib lux64=88 lux32=59 lux1=1.25"), QString("OK"));
    m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(GUI_CALIB_START_ILLUMINATION));
    QCOMPARE(untilStatus(), (QStringList{"88", "88", "88", "status 4"}));
    QCOMPARE(untilStatus({}, 4), (QStringList{"88", "88", "88", "88"}));
    m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(GUI_CALIB_CONTINUE));
    QCOMPARE(untilStatus("88"), (QStringList{"59", "59", "59", "status 4"}));
    m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(GUI_CALIB_CONTINUE));
    QCOMPARE(untilStatus("59"), (QStringList{"1.25", "1.25", "1.25", "status 5"}));
    QCOMPARE(untilStatus({}, 6), (QStringList{"88", "88", "88", "88", "88", "88"}));
}

// A write changes only the calibrated element's values in the device's
// layout (comment, versions and the other elements stay), appends its log
// line, and is announced by the written values before status 6.
void TestDevSimCalib::writes_data()
{
    QTest::addColumn<uint>("command");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("replaced");   // old attribute, new attribute, ...
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("shown");

    QTest::newRow("black level") << GUI_CALIB_START_BLACK_LEVEL << "black=51.5"
        << QStringList{"register_value=\"52.0\"", "register_value=\"51.5\""} << ",BL,51.5"
        << " - Blacklevel: \n   51.5\n";
    QTest::newRow("HV") << GUI_CALIB_START_HV << "hv-x=321.5 hv-y=239 angle-x=0.5 angle-y=-0.25"
        << QStringList{"pos_x=\"318.5\" pos_y=\"243.25\" angle_x=\"0.12\" angle_y=\"-0.08\"",
                       "pos_x=\"321.5\" pos_y=\"239\" angle_x=\"0.5\" angle_y=\"-0.25\""}
        << ",HV,321.5,239,0.5,-0.25" << " - HV: \n   321.5, 239, 0.5, -0.25\n";
    QTest::newRow("illumination") << GUI_CALIB_START_ILLUMINATION << "lux64=88.5 lux32=59 lux1=1.25 offset=9"
        << QStringList{"offset_value=\"9.5\" lux_64=\"88.2\" lux_32=\"59.1\" lux_1=\"1.46\"",
                       "offset_value=\"9\" lux_64=\"88.5\" lux_32=\"59\" lux_1=\"1.25\"",
                       "<illumination2 offset_value=\"9.5\"/>", "<illumination2 offset_value=\"9\"/>"}
        << ",IL,88.5,59,1.25,9" << " - Illumination: \n   88.5, 59, 1.25, 9\n";
}

void TestDevSimCalib::writes()
{
    QFETCH(uint, command);
    QFETCH(QString, values);
    QFETCH(QStringList, replaced);
    QFETCH(QString, logLine);
    QFETCH(QString, shown);
    const vyx::test::TempRoot &root = m_bench->root();
    const std::string original = rundataCalibXml();
    QVERIFY(!original.empty());
    root.write(CALIB_XML, original);
    root.write(CALIB_LOG, "2026-03-02 09:14:07,HV,318.5,243.25,0.12,-0.08\n");
    QCOMPARE(m_bench->sim().command("calib " + values), QString("OK"));
    if (command == GUI_CALIB_START_ILLUMINATION) {
        // Through the stages to the check, as the GUI does.
        m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(command));
        for (const char *end : {"status 4", "status 4", "status 5"}) {
            QCOMPARE(untilStatus().constLast(), QString(end));
            m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(GUI_CALIB_CONTINUE));
        }
    }
    const QStringList seen = calibrateAndWrite(command);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].startsWith("w"), qPrintable(seen.join(' ')));
    QCOMPARE(seen[1], QString("status 6"));

    QString expected = QString::fromStdString(original);
    for (int i = 0; i + 1 < replaced.size(); i += 2) {
        QVERIFY2(expected.contains(replaced[i]), qPrintable(replaced[i]));
        expected.replace(replaced[i], replaced[i + 1]);
    }
    QCOMPARE(QString::fromStdString(readFile(root.file(CALIB_XML))), expected);
    const QStringList log = QString::fromStdString(readFile(root.file(CALIB_LOG))).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(log.size(), 2);
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d" + QRegularExpression::escape(logLine) + "$")
                 .match(log[1]).hasMatch(), qPrintable(log[1]));

    CalibrationLogReader reader;
    QVERIFY(reader.calibrationLog().endsWith(shown));
}

// Without calib.xml the write begins one holding the calibrated element
// alone: the GUI then finds only that calibration.
void TestDevSimCalib::firstWriteOnNewDevice()
{
    CalibrationLogReader reader;
    QVERIFY(!reader.hvCalibrated());
    QCOMPARE(m_bench->sim().command("calib hv-x=321.5"), QString("OK"));
    QCOMPARE(calibrateAndWrite(1).value(1), QString("status 6"));
    QVERIFY(reader.hvCalibrated());
    QVERIFY(!reader.blackLevelCalibrated());
    QVERIFY(!reader.illuminationCalibrated());
    QVERIFY(QString::fromStdString(readFile(m_bench->root().file(CALIB_XML))).contains("pos_x=\"321.5\""));
}

// A refused write answers 7; the HV check answers 6 with the values but
// keeps the files.
void TestDevSimCalib::failuresWriteNothing_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVector<uint>>("commands");
    QTest::addColumn<QStringList>("answer");

    const uint first = GUI_CALIB_WRITE_FIRST, second = GUI_CALIB_WRITE_SECOND;
    QTest::newRow("result=fail") << "result=fail" << QVector<uint>{GUI_CALIB_START_HV, first, second}
                                 << QStringList{"status 7"};
    QTest::newRow("second write alone") << "result=ok" << QVector<uint>{GUI_CALIB_START_BLACK_LEVEL, second}
                                        << QStringList{"status 7"};
    QTest::newRow("HV check") << "result=ok" << QVector<uint>{GUI_CALIB_START_HV_CHECK, first, second}
                              << QStringList{"w88", "status 6"};
}

void TestDevSimCalib::failuresWriteNothing()
{
    QFETCH(QString, setting);
    QFETCH(QVector<uint>, commands);
    QFETCH(QStringList, answer);
    const vyx::test::TempRoot &root = m_bench->root();
    const std::string xml = rundataCalibXml();
    const std::string log = "2026-03-02 09:21:40,BL,52.0\n";
    root.write(CALIB_XML, xml);
    root.write(CALIB_LOG, log);
    QCOMPARE(m_bench->sim().command("calib lux64=88 hv-x=300 black=60 " + setting), QString("OK"));
    for (uint command : commands)
        m_gui->send(APP_ID_GUI, MSG_ID_GUI_CALIB_CMD, word(command));
    QCOMPARE(writeAnswer(), answer);
    QCOMPARE(readFile(root.file(CALIB_XML)), xml);
    QCOMPARE(readFile(root.file(CALIB_LOG)), log);
}

void TestDevSimCalib::refusedWriteKeepsCalibXml_data()
{
    QTest::addColumn<bool>("fullCard"); // else a file-size limit below the file's size
    QTest::newRow("size limit") << false;
    QTest::newRow("full card") << true;
}

// A calib.xml that the card cannot take whole stays as it was, and the
// calibration is not logged.
void TestDevSimCalib::refusedWriteKeepsCalibXml()
{
    QFETCH(bool, fullCard);
    const vyx::test::TempRoot &root = m_bench->root();
    const std::string folder = root.mkdir("/mnt/sdcard/.vyx5/imageprocessing");
    std::unique_ptr<vyx::test::SmallMedium> card;
    VYX_SMALL_CARD(card, folder, fullCard);
    // More than the page that the full card leaves free.
    const std::string xml = rundataCalibXml() + "<!-- " + std::string(5000, 'x') + " -->\n";
    root.write(CALIB_XML, xml);
    devsim::CalibValues values;
    values.lux64 = 88.25;
    bool written = true;
    if (fullCard) {
        QVERIFY(card->fill(4096));
        written = devsim::writeCalibration(devsim::CalibKind::Illumination, values, QDateTime::currentDateTime());
    } else {
        vyx::test::FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        written = devsim::writeCalibration(devsim::CalibKind::Illumination, values, QDateTime::currentDateTime());
    }
    QVERIFY(!written);
    QCOMPARE(readFile(root.file(CALIB_XML)), xml);
    QVERIFY(!QFileInfo::exists(QString::fromStdString(root.file(CALIB_LOG))));
    QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
             fullCard ? QStringList({".filler", "calib.xml"}) : QStringList("calib.xml"));
}

QTEST_GUILESS_MAIN(TestDevSimCalib)
#include "test_devsim_calib.moc"
