// The calibration controller over the real broker against the device
// simulator. The commands it sends are read from the simulator's event log;
// the counted waits are fed results directly (the simulator's image
// processing off, so nothing else counts), the whole calibrations run on the
// simulator's own streams.

#include "calibrationcontroller.h"
#include "calibrationlogreader.h"
#include "devsimfixture.h"
#include "test_quorixfixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using CT = CalibrationController::CalibType;
using vyx::test::DebugCapture;

namespace {

// Word 1 = 1, the other seven words 0.
const QString kStop = "49/2 0000000001000000" + QString(48, '0');
const char *const kCalibXml = "/mnt/sdcard/.vyx5/imageprocessing/calib.xml";

QString cmd(uint32_t command)
{
    return "49/4 " + QString("%1").arg(command, 2, 16, QChar('0')) + "000000";
}

Msg_IP_MeasurementResult_t result(uint32_t flags = 0)
{
    Msg_IP_MeasurementResult_t r{};
    r.flags = flags;
    r.yawPercent = 0.5f;
    r.pitchPercent = -0.25f;
    r.hvPointX = 321.5f;
    r.hvPointY = 238.0f;
    r.lux = 88.5f;
    r.blackLevel = 51.0f;
    r.hvAngleY = 0.75f;
    return r;
}

} // namespace

class TestCalibrationController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startPerType_data();
    void startPerType();
    void wrongStateOnlyLogs_data();
    void wrongStateOnlyLogs();
    void unknownTypeIsRefused();
    void writeWaits_data();
    void writeWaits();
    void writtenStatusEndsTheWait();
    void stagesAndContinue();
    void writtenValues_data();
    void writtenValues();
    void abortAndReset();
    void hvCalibrationOnSimulator_data();
    void hvCalibrationOnSimulator();
    void brightnessOnSimulator();

private:
    // The calibration and measurement commands that reached the simulator
    // since the last call, in order ("49/4 04000000").
    QStringList sent();
    void feed(int results);
    void startAs(CT type);

    std::unique_ptr<devsimtest::DevSimBench> m_bench;
    std::unique_ptr<CalibrationController> m_calib;
    std::unique_ptr<quorixlinktest::BrokerLink> m_link;
    quint64 m_from = 0;
};

void TestCalibrationController::initTestCase()
{
    registerQuorixMessageTypes();
    devsim::DevSimOptions options;
    options.roles = QStringList{"ip"};
    m_bench = std::make_unique<devsimtest::DevSimBench>(options);
    QVERIFY(m_bench->ready());
    m_link = std::make_unique<quorixlinktest::BrokerLink>();
}

void TestCalibrationController::cleanupTestCase()
{
    m_link.reset();
    m_bench.reset();
}

// A fresh controller per test, wired as the program wires it.
void TestCalibrationController::init()
{
    m_calib = std::make_unique<CalibrationController>(nullptr, nullptr);
    QuorixReceivers receivers;
    receivers.calibrationController = m_calib.get();
    connectQuorixReceivers(m_link->controller(), receivers);
    QCOMPARE(m_bench->sim().command("role ip on"), QString("OK"));
    QCOMPARE(m_bench->sim().command("calib period=10 stage=3 result=ok"), QString("OK"));
    QCOMPARE(m_bench->sim().command("role ip off"), QString("OK"));
    QFile::remove(QString::fromStdString(m_bench->root().file(kCalibXml)));
    sent();
}

void TestCalibrationController::cleanup()
{
    m_calib.reset();
}

// Sends a marker command and takes what came before it.
QStringList TestCalibrationController::sent()
{
    static const QString marker = cmd(0x63);
    Msg_GUI_CalibCmd_t message{0x63};
    QuorixController::sendMessage(MSG_ID_GUI_CALIB_CMD, sizeof message, &message);
    if (m_bench->sim().waitFor("in " + marker.section(' ', 0, 0) + " 4 " + marker.section(' ', 1), 10000, m_from)
            .isEmpty())
        return {"no marker"};
    QStringList out;
    static const QRegularExpression command("^\\d+ \\d+ in (49/[24]) \\d+ (\\S+)$");
    const QStringList events = m_bench->sim().events(m_from);
    m_from = m_bench->sim().nextSequence();
    for (const QString &line : events) {
        const auto m = command.match(line);
        if (!m.hasMatch())
            continue;
        const QString text = m.captured(1) + ' ' + m.captured(2);
        if (text == marker)
            break;
        out << text;
    }
    return out;
}

void TestCalibrationController::feed(int results)
{
    for (int i = 0; i < results; ++i)
        m_calib->handleMeasuredValues(result());
}

void TestCalibrationController::startAs(CT type)
{
    m_calib->setCalibType(type);
    m_calib->startCalibration();
}

// The start command of each type; the later brightness stages start
// without one but are active all the same.
void TestCalibrationController::startPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("HV") << int(CT::CT_HVCalib) << QStringList{cmd(1)};
    QTest::newRow("black level") << int(CT::CT_BlackLevelCalib) << QStringList{cmd(0)};
    QTest::newRow("brightness 64") << int(CT::CT_IlluminationCalib_64) << QStringList{cmd(3)};
    QTest::newRow("brightness 32") << int(CT::CT_IlluminationCalib_32) << QStringList{};
    QTest::newRow("brightness 1") << int(CT::CT_IlluminationCalib_1) << QStringList{};
    QTest::newRow("brightness check") << int(CT::CT_IlluminationCalib_Check) << QStringList{};
    QTest::newRow("HV check") << int(CT::CT_HVCalibCheck) << QStringList{cmd(2)};
}

void TestCalibrationController::startPerType()
{
    QFETCH(int, type);
    QFETCH(QStringList, commands);
    startAs(CT(type));
    QVERIFY(m_calib->active());
    QCOMPARE(sent(), commands);
}

// Calls in the wrong state write their line and change nothing.
void TestCalibrationController::wrongStateOnlyLogs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("line");
    const QString start = "Calib: Error, trying to start calibration, calibration still active or undefined calbration type!";
    const QString cont = "Calib: Error, trying to continue calibration, calibration not active or undefined calbration type!";
    const QString finish = "Calib: Error, trying to finish calibration, though non is active!";
    const QString abort = "Calib: Error, trying to abort calibration, though non is active!";
    QTest::newRow("start without type") << int(CT::CT_None) << false << "start" << start;
    QTest::newRow("start twice") << int(CT::CT_HVCalib) << true << "start" << start;
    QTest::newRow("continue idle") << int(CT::CT_IlluminationCalib_64) << false << "continue" << cont;
    QTest::newRow("finish idle") << int(CT::CT_HVCalib) << false << "finish" << finish;
    QTest::newRow("abort idle") << int(CT::CT_HVCalib) << false << "abort" << abort;
}

void TestCalibrationController::wrongStateOnlyLogs()
{
    QFETCH(int, type);
    QFETCH(bool, started);
    QFETCH(QString, call);
    QFETCH(QString, line);
    m_calib->setCalibType(CT(type));
    if (started)
        m_calib->startCalibration();
    sent();
    DebugCapture debug;
    QMetaObject::invokeMethod(m_calib.get(), qPrintable(call + "Calibration"));
    QVERIFY2(debug.hasLine(line), qPrintable(debug.lines().join('\n')));
    QCOMPARE(m_calib->active(), started);
    QCOMPARE(int(m_calib->calibType()), type);
    QCOMPARE(sent(), QStringList{});
    feed(60);
    QCOMPARE(sent(), QStringList{});
}

// A number outside the types, as QML may write it, is refused: the type
// stays and a start starts that type. A running calibration keeps its type,
// so a reset still ends it.
void TestCalibrationController::unknownTypeIsRefused()
{
    m_calib->setCalibType(CT::CT_HVCalib);
    for (int number : {8, -1}) {
        DebugCapture debug;
        QVERIFY(m_calib->setProperty("calibType", number));
        QVERIFY2(debug.hasLine(QString("Calib: Error, unknown calibration type %1").arg(number)),
                 qPrintable(debug.lines().join('\n')));
        QCOMPARE(m_calib->calibType(), CT::CT_HVCalib);
    }
    sent();
    m_calib->startCalibration();
    QVERIFY(m_calib->active());
    QCOMPARE(sent().size(), 1);
    m_calib->setCalibType(CT::CT_None);
    QCOMPARE(m_calib->calibType(), CT::CT_HVCalib);
    m_calib->reset();
    QVERIFY(!m_calib->active());
    QCOMPARE(m_calib->calibType(), CT::CT_None);
}

// After finish: the commands that each count of results brings. HV counts
// 25 before command 4, and that 25th result is the first of the 25 before 5.
void TestCalibrationController::writeWaits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("atFinish");
    QTest::addColumn<QVector<int>>("steps");        // results fed, one step after another
    QTest::addColumn<QStringList>("perStep");       // what each step sends, "," between commands
    QTest::newRow("black level") << int(CT::CT_BlackLevelCalib) << QStringList{cmd(4)} << QVector<int>{24, 1, 30}
                                 << QStringList{"", cmd(5), ""};
    QTest::newRow("HV check") << int(CT::CT_HVCalibCheck) << QStringList{cmd(4)} << QVector<int>{24, 1, 30}
                              << QStringList{"", cmd(5), ""};
    QTest::newRow("HV") << int(CT::CT_HVCalib) << QStringList{} << QVector<int>{24, 1, 23, 1, 30}
                        << QStringList{"", cmd(4), "", cmd(5), ""};
}

void TestCalibrationController::writeWaits()
{
    QFETCH(int, type);
    QFETCH(QStringList, atFinish);
    QFETCH(QVector<int>, steps);
    QFETCH(QStringList, perStep);
    startAs(CT(type));
    feed(30);
    sent();
    DebugCapture debug;
    m_calib->finishCalibration();
    QVERIFY(debug.hasLine("Calib: finishing calibration"));
    QCOMPARE(sent(), atFinish);
    for (int i = 0; i < steps.size(); ++i) {
        feed(steps[i]);
        QCOMPARE(sent().join(','), perStep[i]);
    }
    QVERIFY(m_calib->active());
}

// Status 6 before the 25th result ends the wait: no command 5 follows.
void TestCalibrationController::writtenStatusEndsTheWait()
{
    QSignalSpy written(m_calib.get(), &CalibrationController::writeCalibrationResult);
    QSignalSpy success(m_calib.get(), &CalibrationController::calibWrittenSuccessfullyChanged);
    startAs(CT::CT_BlackLevelCalib);
    m_calib->finishCalibration();
    feed(10);
    DebugCapture debug;
    m_calib->handleCalibStatus({6});
    QVERIFY(debug.hasLine("Calib: status received 6"));
    QCOMPARE(written.count(), 1);
    QCOMPARE(success.count(), 1);
    QVERIFY(m_calib->calibWrittenSuccessfully());
    feed(40);
    QCOMPARE(sent(), (QStringList{cmd(0), cmd(4)}));
    m_calib->handleCalibStatus({7});
    QCOMPARE(written.count(), 2);
    QVERIFY(!m_calib->calibWrittenSuccessfully());
}

// Statuses 4 and 5 step the brightness stages 3 → 6 without calibTypeChanged
// and stay at the check; each emits nextCalibrationStep. Continue sends 6 in
// the stages 64, 32 and 1 only; other statuses are only logged.
void TestCalibrationController::stagesAndContinue()
{
    startAs(CT::CT_IlluminationCalib_64);
    QSignalSpy typeChanged(m_calib.get(), &CalibrationController::calibTypeChanged);
    QSignalSpy next(m_calib.get(), &CalibrationController::nextCalibrationStep);
    QStringList expected{cmd(3)};
    const std::pair<uint32_t, CT> steps[] = {{4, CT::CT_IlluminationCalib_32}, {4, CT::CT_IlluminationCalib_1},
                                             {5, CT::CT_IlluminationCalib_Check}, {4, CT::CT_IlluminationCalib_Check},
                                             {5, CT::CT_IlluminationCalib_Check}};
    for (const auto &[status, type] : steps) {
        const bool sends = m_calib->calibType() != CT::CT_IlluminationCalib_Check;
        m_calib->continueCalibration();
        if (sends)
            expected << cmd(6);
        m_calib->handleCalibStatus({status});
        QCOMPARE(m_calib->calibType(), type);
    }
    QCOMPARE(next.count(), 5);
    QCOMPARE(typeChanged.count(), 0);
    m_calib->handleCalibStatus({3});
    QCOMPARE(next.count(), 5);
    QCOMPARE(sent(), expected);

    // The other types emit the step but keep their type and send no 6.
    m_calib->abortCalibration();
    startAs(CT::CT_HVCalib);
    m_calib->handleCalibStatus({4});
    m_calib->continueCalibration();
    QCOMPARE(m_calib->calibType(), CT::CT_HVCalib);
    QCOMPARE(next.count(), 6);
    QCOMPARE(sent(), (QStringList{kStop, cmd(1)}));
}

// Only flags exactly 128 carry written values; the record has none for the
// written horizontal angle and lux-curve slope, which stay 0. Every result
// sets each live value through its setter, changed or not.
void TestCalibrationController::writtenValues_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("written");
    QTest::newRow("128") << 128u << true;
    QTest::newRow("129") << 129u << false;
    QTest::newRow("0") << 0u << false;
    QTest::newRow("1") << 1u << false;
}

void TestCalibrationController::writtenValues()
{
    QFETCH(uint, flags);
    QFETCH(bool, written);
    QSignalSpy live(m_calib.get(), &CalibrationController::hvPosxChanged);
    QSignalSpy writtenX(m_calib.get(), &CalibrationController::calibWrittenHVPosXValueChanged);
    m_calib->handleMeasuredValues(result(flags));
    m_calib->handleMeasuredValues(result(flags));
    QCOMPARE(live.count(), 2);
    QCOMPARE(m_calib->illuminationValue(), 88.5f);
    QCOMPARE(m_calib->blackLevelValue(), 51.0f);
    QCOMPARE(m_calib->HVPosX(), 321.5f);
    QCOMPARE(m_calib->HVPosY(), 238.0f);
    QCOMPARE(m_calib->HVPercentX(), 0.5f);
    QCOMPARE(m_calib->HVPercentY(), -0.25f);
    QCOMPARE(writtenX.count(), written ? 2 : 0);
    QCOMPARE(m_calib->calibWrittenBlackLevelValue(), written ? 51.0f : 0.0f);
    QCOMPARE(m_calib->calibWrittenHVPosXValue(), written ? 321.5f : 0.0f);
    QCOMPARE(m_calib->calibWrittenHVPosYValue(), written ? 238.0f : 0.0f);
    QCOMPARE(m_calib->calibWrittenHVAngleYValue(), written ? 0.75f : 0.0f);
    QCOMPARE(m_calib->calibWrittenHVAngleXValue(), 0.0f);
    QCOMPARE(m_calib->calibWrittenLuxCurveSlopeValue(), 0.0f);
}

// Abort stops the measurement and clears everything but the inclinometer
// option; reset aborts only what is active.
void TestCalibrationController::abortAndReset()
{
    m_calib->setMeasurementCalibInclinometerActive(false);
    startAs(CT::CT_HVCalib);
    m_calib->handleMeasuredValues(result(128));
    m_calib->finishCalibration();
    {
        DebugCapture debug;
        m_calib->reset();
        QVERIFY(debug.hasLine("Calib: aborting calibration"));
    }
    QVERIFY(!m_calib->active());
    QCOMPARE(m_calib->calibType(), CT::CT_None);
    QCOMPARE(m_calib->HVPosX(), 0.0f);
    QCOMPARE(m_calib->calibWrittenHVPosXValue(), 0.0f);
    QVERIFY(!m_calib->MeasurementCalibInclinometerActive());
    // The first wait ends with the abort: results send nothing now.
    feed(60);
    QCOMPARE(sent(), (QStringList{cmd(1), kStop}));
    DebugCapture debug;
    m_calib->reset();
    QVERIFY(debug.lines().isEmpty());
    QCOMPARE(sent(), QStringList{});
}

// A whole HV calibration on the simulator's stream: the live point, the
// counted write commands, the written values and status 6 or 7, and the
// files as the service menu reads them.
void TestCalibrationController::hvCalibrationOnSimulator_data()
{
    QTest::addColumn<QString>("result");
    QTest::newRow("ok") << "ok";
    QTest::newRow("fail") << "fail";
}

void TestCalibrationController::hvCalibrationOnSimulator()
{
    QFETCH(QString, result);
    const bool ok = result == "ok";
    QCOMPARE(m_bench->sim().command("role ip on"), QString("OK"));
    QCOMPARE(m_bench->sim().command("calib hv-x=321.5 hv-y=241 result=" + result), QString("OK"));
    QSignalSpy written(m_calib.get(), &CalibrationController::writeCalibrationResult);
    startAs(CT::CT_HVCalib);
    QTRY_COMPARE_WITH_TIMEOUT(m_calib->HVPosX(), 321.5f, 10000);
    QCOMPARE(m_calib->HVPosY(), 241.0f);
    m_calib->finishCalibration();
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 20000);
    QCOMPARE(m_calib->calibWrittenSuccessfully(), ok);
    QCOMPARE(m_calib->calibWrittenHVPosXValue(), ok ? 321.5f : 0.0f);
    m_calib->abortCalibration();
    QCOMPARE(sent(), (QStringList{cmd(1), cmd(4), cmd(5), kStop}));
    QCOMPARE(CalibrationLogReader().hvCalibrated(), ok);
}

// The brightness stages on the simulator: each status steps the type, each
// continue starts the next stage, the check's write ends in status 6.
void TestCalibrationController::brightnessOnSimulator()
{
    QCOMPARE(m_bench->sim().command("role ip on"), QString("OK"));
    QCOMPARE(m_bench->sim().command("calib lux64=88 lux32=59 lux1=1.25"), QString("OK"));
    QSignalSpy next(m_calib.get(), &CalibrationController::nextCalibrationStep);
    QSignalSpy written(m_calib.get(), &CalibrationController::writeCalibrationResult);
    // The brightness of each result, as it changes: a stage may end before
    // a look at the value would see it.
    QList<float> seen;
    const auto recorder = connect(m_calib.get(), &CalibrationController::illuminationValueChanged, this, [&] {
        if (seen.isEmpty() || seen.back() != m_calib->illuminationValue())
            seen << m_calib->illuminationValue();
    });
    startAs(CT::CT_IlluminationCalib_64);
    for (CT type : {CT::CT_IlluminationCalib_32, CT::CT_IlluminationCalib_1, CT::CT_IlluminationCalib_Check}) {
        QTRY_COMPARE_WITH_TIMEOUT(m_calib->calibType(), type, 10000);
        m_calib->continueCalibration();
    }
    QTRY_COMPARE_WITH_TIMEOUT(seen, (QList<float>{88.0f, 59.0f, 1.25f, 88.0f}), 10000);
    disconnect(recorder);
    QCOMPARE(next.count(), 3);
    m_calib->finishCalibration();
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 20000);
    QVERIFY(m_calib->calibWrittenSuccessfully());
    m_calib->abortCalibration();
    QCOMPARE(sent(), (QStringList{cmd(3), cmd(6), cmd(6), cmd(4), cmd(5), kStop}));
    QVERIFY(CalibrationLogReader().illuminationCalibrated());
}

QTEST_GUILESS_MAIN(TestCalibrationController)
#include "test_calibrationcontroller.moc"
