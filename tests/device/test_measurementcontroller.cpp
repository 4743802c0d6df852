// The measurement controller on the device simulator and a real history file:
// the commands image processing receives (read from the simulator's event
// log), the way from the first stable result to the kept before and after
// values, and storing a vehicle's measurement in one transaction.
#include "devsimfixture.h"
#include "historydatabase.h"
#include "imageloader.h"
#include "imagestreamitembackend.h"
#include "measurement.h"
#include "measurementcontroller.h"
#include "reportmanager.h"
#include "test_quorixfixture.h"
#include "tolerancechecker.h"
#include "vyx5sessionconfig.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using vyx::test::DebugCapture;
using SessionSetUp = std::function<void(Vyx5SessionConfig &)>;
// Lets the test tables hold a function: QFETCH needs a type that QVariant knows.
Q_DECLARE_METATYPE(SessionSetUp)

namespace {

// The command has 32 bytes, so 64 hex digits: ten here and 54 zeros. Read as little-endian words,
// word 1 is 1 and the rest are 0.
const QString kStop = "in 49/2 32 0000000001" + QString(54, '0');

// A result record: stable unless `unstable`, values as image processing
// sends them.
Msg_IP_MeasurementResult_t result(float pitch, float yaw, float lux = 12.5f, bool unstable = false,
                                  uint8_t direction = 0)
{
    // The units get different multiples of one value, pitch -2 giving -20 arc minutes and -200 mm.
    // A mix-up of the fields would therefore change the numbers the tests compare.
    Msg_IP_MeasurementResult_t r{};
    r.flags = unstable ? 1u : 0u;
    r.pitchPercent = pitch;
    r.yawPercent = yaw;
    r.pitchArcMin = pitch * 10;
    r.yawArcMin = yaw * 10;
    r.pitchMm = pitch * 100;
    r.yawMm = yaw * 100;
    r.lux = lux;
    r.directionFlags = direction;
    return r;
}

// Rounds to whole thousandths, so that a float such as -1.3f, widened to double, compares equal to
// -1300.
int thousandths(double value)
{
    return int(std::lround(value * 1000));
}

// Gives the first column of the first row, or -1 when the query fails. A broken statement is thus
// not taken for an empty table.
int count(const QString &sql)
{
    QSqlQuery query(HistoryDatabase::database());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// For statements without a result, such as creating and dropping a trigger; false when the
// database refuses them.
bool exec(const QString &sql)
{
    return QSqlQuery(HistoryDatabase::database()).exec(sql);
}

} // namespace

// The simulator, the link, the image backend and the history database live for the whole run,
// while session, controller and car are made anew for each test. Tests feed results by calling
// handleMeasureResult directly and check the commands in the simulator's event log.
class TestMeasurementController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startCommand_data();
    void startCommand();
    void beforeValueIsTheThirtiethStableResult_data();
    void beforeValueIsTheThirtiethStableResult();
    void brokenResultIsIgnored();
    void replacedAndAbortedMeasurementsAreFreedOnce();
    void finishWithoutMeasurementOnlyStops();
    void slotsOutsideTheTypesGiveNothing();
    void liveVerdictsAreTheReportsVerdicts_data();
    void liveVerdictsAreTheReportsVerdicts();
    void collectResultsListsAfterValuesByKey();
    void finalizeStoresEverythingOrNothing();
    void finalizeFailsWhenItsTransactionCannotBegin();
    void finalizeWithoutSessionOrCar();
    void finalizeQueuesTheReport();

private:
    // The measurement commands the simulator received from `from` up to and
    // including the next stop command, which `fence` sends.
    QStringList commandsUntilStop(const std::function<void()> &fence);
    // A documented session of a stored car, ECE, vehicle type 1.
    void documentedSession();
    // Measures `beam` on `side` through stability to the result `post` and
    // finishes it.
    void measure(int beam, int side, const Msg_IP_MeasurementResult_t &post, int results = 31);

    // The order of declaration matters: the controller below holds pointers to the backend and the
    // session, and being declared after them it is destroyed before them.
    std::unique_ptr<devsimtest::DevSimBench> m_bench;
    std::unique_ptr<quorixlinktest::BrokerLink> m_link;
    std::unique_ptr<ImageStreamItemBackend> m_backend;
    std::unique_ptr<Vyx5SessionConfig> m_session;
    std::unique_ptr<MeasurementController> m_control;
    // Id of the car stored for the running test; init sets it and cleanup deletes the entry.
    qlonglong m_car = -1;
};

void TestMeasurementController::initTestCase()
{
    registerQuorixMessageTypes();
    m_bench = std::make_unique<devsimtest::DevSimBench>();
    QVERIFY(m_bench->ready());
    m_bench->root().markMounted("/mnt/sdcard");
    // The temporary object only does the setting up. The tests then reach the open database
    // through the static functions.
    QVERIFY(HistoryDatabase().init(QString::fromLatin1(HistoryDatabase::kDefaultFile),
                                   qEnvironmentVariable("VYX_BINARY_DIR") + "/qxd_mdb.sqlite"));
    m_link = std::make_unique<quorixlinktest::BrokerLink>();
    m_backend = std::make_unique<ImageStreamItemBackend>();
    // A frame, so the kept pictures are real ones.
    m_backend->receiveImage(new QImage(640, 480, QImage::Format_RGB888));
}

// Takes things down in the reverse order of initTestCase. The database is closed before the bench
// and its root directory go.
void TestMeasurementController::cleanupTestCase()
{
    m_backend.reset();
    m_link.reset();
    HistoryDatabase::database().close();
    m_bench.reset();
}

// The controller gets no report manager here; finalizeQueuesTheReport builds its own controller
// with one.
void TestMeasurementController::init()
{
    m_session = std::make_unique<Vyx5SessionConfig>();
    m_control = std::make_unique<MeasurementController>(m_backend.get(), nullptr);
    m_control->setSessionConfig(m_session.get());
    // Documented sessions refer to this car. Without it finalize finds no measurement id, as
    // finalizeWithoutSessionOrCar shows.
    m_car = HistoryDatabase::storeManualCarInHistory("Vyx", "Test", "2020", "ABC", "85", "1600", "Erika Muster",
                                                     "M-VX 123", "VIN1");
    QVERIFY(m_car > 0);
}

void TestMeasurementController::cleanup()
{
    // Goes before the session it points to, and before the mark below, so that whatever it may
    // send on its way out comes ahead of the closing stop.
    m_control.reset();
    // The broker keeps one sender's messages in order: once a stop sent now
    // (by a controller without a measurement) has reached the simulator, so
    // has everything this test sent, and none of it arrives while the next
    // test counts its commands.
    const quint64 from = m_bench->sim().nextSequence();
    MeasurementController(m_backend.get(), nullptr).finishMeasure();
    QVERIFY(!m_bench->sim().waitFor(kStop, 10000, from).isEmpty());
    m_session.reset();
    // Deleting the car has to take its measurements with it. The count then proves that the next
    // test starts with an empty table.
    QVERIFY(HistoryDatabase::deleteCarHistoryEntry(m_car));
    QCOMPARE(count("SELECT COUNT(*) FROM measurements"), 0);
}

// Collects the commands to image processing as text, so that a test can compare the complete
// sequence and also notices a command too many.
QStringList TestMeasurementController::commandsUntilStop(const std::function<void()> &fence)
{
    // Taken before the fence runs, which keeps commands of earlier steps out of the list.
    const quint64 from = m_bench->sim().nextSequence();
    fence();
    // Without a stop the list would be open-ended. The placeholder matches no expected list, so
    // the comparison fails and shows why.
    if (m_bench->sim().waitFor(kStop, 10000, from).isEmpty())
        return {"no stop"};
    QStringList commands;
    for (const QString &line : m_bench->sim().events(from)) {
        // The other events of the simulator are skipped. One past the match drops the blank, so an
        // entry begins with "in 49/2".
        const int at = line.indexOf(" in 49/2 ");
        if (at < 0)
            continue;
        commands << line.mid(at + 1);
        // Ends at the first stop; a second one sent later is not part of the sequence.
        if (line.endsWith(kStop))
            break;
    }
    return commands;
}

// The values are chosen to be found again in the database: finalizeStoresEverythingOrNothing
// expects the rakes 1.2 and 1.0 as 12 and 10 tenths.
void TestMeasurementController::documentedSession()
{
    m_session->setSessionType(Vyx5SessionConfig::DocumentedSession);
    m_session->reuseCarFromHistory(int(m_car));
    m_session->setNorm(0);
    m_session->setVehicleType(1);
    m_session->setRake(1.2);
    m_session->setFogRake(1.0);
    m_session->setDistance(60);
    m_session->setDrivingDirection(1);
}

// Takes a beam through the whole way, from prepareMeasure over startMeasure and the results to
// finishMeasure. Afterwards the controller keeps `post` as the after value and, in a documented
// session, a before value too.
void TestMeasurementController::measure(int beam, int side, const Msg_IP_MeasurementResult_t &post, int results)
{
    m_control->prepareMeasure(beam, side);
    m_control->startMeasure();
    // The first stable result reports stability and becomes the provisional before value.
    m_control->handleMeasureResult(result(-2.0f, 0.5f));
    // With the default of 31 this adds 30 more, and the last of them, at -2.0 + 0.30 = -1.7,
    // replaces the provisional before value. `post` then comes too late to replace it again.
    for (int i = 1; i < results; ++i)
        m_control->handleMeasureResult(result(-2.0f + 0.01f * float(i), 0.5f));
    m_control->handleMeasureResult(post);
    m_control->finishMeasure();
}

// Word 7 carries the target inclination as a float; only low, high and fog
// beams and the AFS beams have a processing code.
void TestMeasurementController::startCommand_data()
{
    QTest::addColumn<SessionSetUp>("setUp");
    QTest::addColumn<int>("beam");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("manualFirst");
    QTest::addColumn<QString>("command");
    // Returns the function that sets up the session. The inner lambda copies the direction,
    // because the parameter of the outer one is gone when the test runs it.
    const auto ece = [](int direction) {
        return [direction](Vyx5SessionConfig &s) {
            s.setNorm(0);
            s.setVehicleType(1);
            s.setRake(1.2);
            s.setFogRake(0.75);
            s.setDrivingDirection(direction);
        };
    };
    // The driving direction is set to 0 here, yet the SAE rows expect 1 in word 6: with this norm
    // the session's direction is not what gets sent.
    const auto sae = [](int procedure, int height) {
        return [procedure, height](Vyx5SessionConfig &s) {
            s.setNorm(1);
            s.setVehicleType(2);
            s.setDrivingDirection(0);
            s.setAdjustmentProcedure_SAE(procedure);
            s.setMountHeight_SAE(height);
            s.setFogRake_SAE(76.2);
        };
    };
    const QString none;
    // Eight little-endian words. Word 0 is the norm, word 3 the vehicle type, word 4 the beam
    // code, word 5 the side, word 6 the direction and word 7 the inclination. Here 9a99993f is
    // 1.2f, the low beam rake.
    QTest::newRow("ECE low beam left, direction 1")
        << SessionSetUp(ece(1)) << 1 << 0 << false
        << "000000000000000000000000010000000000000000000000010000009a99993f";
    // Beam 3 is sent as code 2, and 0000403f is 0.75f, the fog rake instead of 1.2.
    QTest::newRow("ECE fog light takes the fog rake")
        << SessionSetUp(ece(1)) << 3 << 0 << false
        << "00000000000000000000000001000000020000000000000001000000" "0000403f";
    // Swaps side and direction against the first row, so that the two words cannot be confused
    // unnoticed.
    QTest::newRow("ECE high beam right, direction 0")
        << SessionSetUp(ece(0)) << 2 << 1 << false
        << "00000000000000000000000001000000010000000100000000000000" "9a99993f";
    // Procedure and height together choose the inclination: this pair gives 0000c03f, which is
    // 1.5f, and the next row gives 0.
    QTest::newRow("SAE low beam, procedure 0, height 2")
        << SessionSetUp(sae(0, 2)) << 1 << 0 << false
        << "01000000000000000000000002000000000000000000000001000000" "0000c03f";
    QTest::newRow("SAE low beam, procedure 1, height 0")
        << SessionSetUp(sae(1, 0)) << 1 << 0 << false
        << "01000000000000000000000002000000000000000000000001000000" "00000000";
    // The fog rake is converted before it is sent: 76.2 becomes 0000803f, which is 1.0f.
    QTest::newRow("SAE fog light 76.2")
        << SessionSetUp(sae(1, 0)) << 3 << 1 << false
        << "01000000000000000000000002000000020000000100000001000000" "0000803f";
    // Beam 5 is sent as code 4; as with low, high and fog beams the code is one below the beam
    // type.
    QTest::newRow("first AFS beam")
        << SessionSetUp(ece(1)) << 5 << 0 << false
        << "00000000000000000000000001000000040000000000000001000000" "9a99993f";
    // The other end of the range: beam 16 is sent as code 15, hex 0f.
    QTest::newRow("last AFS beam")
        << SessionSetUp(ece(1)) << 16 << 0 << false
        << "000000000000000000000000010000000f0000000000000001000000" "9a99993f";
    // The session is new and setRake is not called, so word 7 carries positive infinity, 0000807f,
    // and not a zero that would look like a real target.
    QTest::newRow("unset rake is infinite")
        << SessionSetUp([](Vyx5SessionConfig &s) {
               s.setNorm(0);
               s.setVehicleType(1);
               s.setDrivingDirection(1);
           })
        << 1 << 0 << false << "00000000000000000000000001000000000000000000000001000000" "0000807f";
    // An empty command means that no start may be sent: the expected list then holds just the
    // stop.
    QTest::newRow("unspecified beam") << SessionSetUp(ece(1)) << 0 << 0 << false << none;
    QTest::newRow("symmetric low beam") << SessionSetUp(ece(1)) << 4 << 0 << false
                                        << none;
    // The same start command as in the first row, but preceded by the switch back to automatic
    // mode.
    QTest::newRow("manual mode first") << SessionSetUp(ece(1)) << 1 << 0 << true
                                       << "000000000000000000000000010000000000000000000000010000009a99993f";
}

// Runs one measurement from prepare to abort and compares everything image processing received.
// The abort supplies the stop that closes the list.
void TestMeasurementController::startCommand()
{
    QFETCH(SessionSetUp, setUp);
    QFETCH(int, beam);
    QFETCH(int, side);
    QFETCH(bool, manualFirst);
    QFETCH(QString, command);
    setUp(*m_session);
    if (manualFirst) {
        m_control->setIsAutomaticMode(false);
        // Manual mode is word 1 = 2 with word 2 = 1. Waiting for it here keeps it ahead of the
        // mark that commandsUntilStop sets, so it does not show up in the compared list.
        QVERIFY(!m_bench->sim().waitFor("in 49/2 32 000000000200000001" + QString(46, '0'), 10000).isEmpty());
    }
    DebugCapture debug;
    const QStringList commands = commandsUntilStop([&] {
        m_control->prepareMeasure(beam, side);
        m_control->startMeasure();
        m_control->abortMeasure();
    });
    QStringList expected;
    // The same command with word 2 = 0: a new measurement puts the mode back to automatic before
    // it starts.
    if (manualFirst)
        expected << "in 49/2 32 0000000002" + QString(54, '0');
    if (!command.isEmpty())
        expected << "in 49/2 32 " + command;
    expected << kStop;
    QCOMPARE(commands, expected);
    if (command.isEmpty()) {
        // Both steps complain: the beam type cannot be mapped to a code, and the start is refused
        // because of it.
        QVERIFY(debug.hasLine(QString("ERROR: Can't map unknown BeamType %1").arg(beam)));
        QVERIFY(debug.hasLine("ERROR: Can't start measurement: Invalid BeamType"));
    } else {
        // Hex digits 32 and 33 are the first byte of word 4, the beam code; "0f" reads as 15.
        QVERIFY(debug.hasLine(QString("startMeasure Type: %1").arg(command.mid(32, 2).toInt(nullptr, 16))));
    }
    QVERIFY(m_control->isAutomaticMode());
}

// Results before stability show nothing; the first stable one is the before
// value in a documented session, and the 30th after it (counted anew after a
// mode change) replaces it.
void TestMeasurementController::beforeValueIsTheThirtiethStableResult_data()
{
    // The session type is kept as a number and cast in the test. `replacedBy` is the number of the
    // result that ends up as the before value, with 0 for a session that keeps none.
    QTest::addColumn<int>("sessionType");
    QTest::addColumn<int>("modeChangeAfter");
    QTest::addColumn<int>("replacedBy");
    QTest::newRow("documented") << 2 << 0 << 30;
    QTest::newRow("documented from the history") << 3 << 0 << 30;
    // The change comes just before result 11, so the count of 30 covers results 11 to 40.
    QTest::newRow("mode change restarts the count") << 2 << 10 << 40;
    QTest::newRow("quick test keeps none") << 1 << 0 << 0;
}

void TestMeasurementController::beforeValueIsTheThirtiethStableResult()
{
    QFETCH(int, sessionType);
    QFETCH(int, modeChangeAfter);
    QFETCH(int, replacedBy);
    documentedSession();
    // Overrides the type that documentedSession set; the car and the other values stay.
    m_session->setSessionType(Vyx5SessionConfig::SessionType(sessionType));
    QSignalSpy stable(m_control.get(), &MeasurementController::sensorStable);
    QSignalSpy live(m_control.get(), &MeasurementController::measureResultReceived);
    m_control->prepareMeasure(Measurement::LowBeam, Measurement::LeftBeam);
    m_control->startMeasure();
    // Values far from the later ones, and flagged unstable. Had one been taken, it would show as a
    // signal here.
    for (int i = 0; i < 3; ++i)
        m_control->handleMeasureResult(result(5.0f, 5.0f, 1.0f, true));
    QCOMPARE(stable.count(), 0);
    // The first stable result is announced through sensorStable alone and is not passed on as a
    // live result.
    m_control->handleMeasureResult(result(-2.25f, 0.75f));
    QCOMPARE(stable.count(), 1);
    QCOMPARE(live.count(), 0);
    QCOMPARE(m_control->dateOfMeasure(0, 1, 0).isValid(), replacedBy > 0);
    QCOMPARE(m_control->hasMeasurement(), replacedBy > 0);
    QCOMPARE(m_control->currentBeamType(), int(Measurement::LowBeam));
    // A copy of the first picture, held over the later replacement and checked further down.
    const QImage firstPicture = m_control->imageOfMeasure(0, 1, 0);
    // Every result differs: result i has pitch -1.0 - 0.01 x i and lux i. The stored lux thus
    // tells directly which result was kept.
    for (int i = 1; i <= 45; ++i) {
        if (i - 1 == modeChangeAfter && modeChangeAfter > 0)
            m_control->setIsAutomaticMode(false);
        m_control->handleMeasureResult(result(-1.0f - 0.01f * float(i), 0.1f * float(i), float(i), false, 1));
    }
    QCOMPARE(live.count(), 45);
    // Index 29 is result 30: -1.0 - 0.30 = -1.30.
    QCOMPARE(thousandths(live.at(29).at(1).toDouble()), -1300);
    QCOMPARE(live.at(29).at(0).toInt(), 1);
    QList<BeamResult> results;
    m_control->finishMeasure();
    m_control->collectResults(&results);
    QCOMPARE(results.size(), 1);
    // The after value is the last result before finishing, number 45: -1.0 - 0.45 = -1.45.
    QCOMPARE(thousandths(results[0].vertical.value), -1450);
    if (replacedBy == 0) {
        QVERIFY(!m_control->dateOfMeasure(0, 1, 0).isValid());
        return;
    }
    QDateTime before = m_control->dateOfMeasure(0, 1, 0);
    QVERIFY(before.isValid());
    // The kept picture has a size of its own and not the 640 x 480 of the frame received.
    QVERIFY(m_control->imageOfMeasure(0, 1, 0).size() == QSize(501, 341));
    QVERIFY(!firstPicture.isNull());
    // The pair is read back through the history: the before value is the
    // replacing result, the after value the last one.
    QVERIFY(m_control->finalize(false));
    const QList<Measurement *> stored =
        HistoryDatabase::loadMeasurementResults(HistoryDatabase::latestMeasurementId(m_car));
    // The loaded measurements belong to the caller. The guard frees them even when a QCOMPARE
    // below fails, since that returns from the function at once.
    const auto freeStored = qScopeGuard([&] { qDeleteAll(stored); });
    QCOMPARE(stored.size(), 2);
    // Before value first, after value second; the lux of the first one is the number of the result
    // that replaced it.
    QCOMPARE(stored[0]->lux(), double(replacedBy));
    QCOMPARE(stored[0]->isManual(), modeChangeAfter > 0);
    QCOMPARE(stored[0]->isValid(), false);
    // Values taken by hand are kept without their deviations.
    if (modeChangeAfter == 0) {
        // For result 30 this is -1000 - 300 = -1300 thousandths.
        QCOMPARE(thousandths(stored[0]->pitch()), -1000 - 10 * replacedBy);
        QCOMPARE(thousandths(stored[1]->pitch()), -1450);
    }
}

// A NaN, infinite or huge value could never be stored and would lose the
// vehicle's measurement at the end.
void TestMeasurementController::brokenResultIsIgnored()
{
    documentedSession();
    QSignalSpy live(m_control.get(), &MeasurementController::measureResultReceived);
    DebugCapture debug;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    m_control->prepareMeasure(Measurement::LowBeam, Measurement::LeftBeam);
    m_control->startMeasure();
    // As the very first result, NaN must not be taken for stability, or it would become the before
    // value.
    m_control->handleMeasureResult(result(nan, 0.5f));
    QVERIFY(!m_control->hasMeasurement());
    // This good result brings stability, so that the broken ones below would be passed on live if
    // they were accepted.
    m_control->handleMeasureResult(result(-1.0f, 0.5f));
    // Covers pitch, yaw and lux, and besides NaN and infinity also finite values too large to
    // keep, of either sign.
    for (const auto &broken : {result(nan, 0), result(0, inf), result(0, 0, 1.5e6f), result(-1.5e6f, 0)})
        m_control->handleMeasureResult(broken);
    QCOMPARE(live.count(), 0);
    QVERIFY(debug.hasLine("ERROR: invalid measurement result ignored"));
    // The measurement goes on after broken input: this result becomes the after value and is found
    // in the database as -1500 and 250 thousandths.
    m_control->handleMeasureResult(result(-1.5f, 0.25f));
    m_control->finishMeasure();
    QVERIFY(m_control->finalize(false));
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results WHERE pitch = -1500 AND yaw = 250"), 1);
}

// Sequences that would leak or free twice (the sanitizer build sees them).
void TestMeasurementController::replacedAndAbortedMeasurementsAreFreedOnce()
{
    documentedSession();
    QSignalSpy aborted(m_control.get(), &MeasurementController::measureAborted);
    m_control->prepareMeasure(Measurement::LowBeam, Measurement::LeftBeam);
    // Prepared twice in a row without a start: the second call has to free the first measurement
    // and take its place.
    m_control->prepareMeasure(Measurement::HighBeam, Measurement::RightBeam);
    QCOMPARE(m_control->currentBeamType(), int(Measurement::HighBeam));
    // Leaves a finished pair for the right low beam, which the later aborts must not touch.
    measure(Measurement::LowBeam, Measurement::RightBeam, result(-1.0f, 0.0f));
    m_control->prepareMeasure(Measurement::LowBeam, Measurement::LeftBeam);
    m_control->startMeasure();
    m_control->handleMeasureResult(result(-1.0f, 0.0f));
    QVERIFY(m_control->dateOfMeasure(0, 1, 0).isValid());
    // A new beam while the before value of this one is kept.
    m_control->prepareMeasure(Measurement::FogLight, Measurement::LeftBeam);
    // Back to the same beam, which gives the controller the chance to bring up a before value it
    // has already dropped.
    m_control->prepareMeasure(Measurement::LowBeam, Measurement::LeftBeam);
    m_control->abortMeasure();
    QCOMPARE(aborted.count(), 1);
    // The before value of the aborted beam is gone, while the finished after value of the other
    // side, checked next, remains.
    QVERIFY(!m_control->dateOfMeasure(0, 1, 0).isValid());
    QVERIFY(m_control->dateOfMeasure(1, 1, 1).isValid());
    // -1 stands for no current measurement.
    QCOMPARE(m_control->currentBeamType(), -1);
    m_control->prepareMeasure(Measurement::HighBeam, Measurement::LeftBeam);
    m_control->startMeasure();
    m_control->handleMeasureResult(result(-1.0f, 0.0f));
    // Drops the running measurement as well as the kept ones, and counts as an abort, which makes
    // the second signal.
    m_control->reset();
    QVERIFY(!m_control->hasMeasurement());
    QCOMPARE(m_control->currentBeamType(), -1);
    QCOMPARE(aborted.count(), 2);
    // Left prepared on purpose of the check: the controller is destroyed in cleanup with a
    // measurement still open.
    m_control->prepareMeasure(Measurement::HighBeam, Measurement::LeftBeam);
}

void TestMeasurementController::finishWithoutMeasurementOnlyStops()
{
    DebugCapture debug;
    // The stop goes out even though there is nothing to finish. The cleanup relies on this for its
    // closing message.
    const QStringList commands = commandsUntilStop([&] { m_control->finishMeasure(); });
    QCOMPARE(commands, QStringList{kStop});
    QVERIFY(debug.hasLine("void MeasurementController::finishMeasure() ERROR: no current measurement"));
    QVERIFY(!m_control->hasMeasurement());
    // Without a prepared measurement the start is refused with a log line instead of working on
    // nothing.
    m_control->startMeasure();
    QVERIFY(debug.hasLine("void MeasurementController::startMeasure() ERROR: call prepareMeasure first!"));
}

// Kept slots and pictures by (measurement type, beam, side); the loader's id
// must have exactly three parts.
void TestMeasurementController::slotsOutsideTheTypesGiveNothing()
{
    // Keeps a before and an after value for the right low beam, the one slot that the ids below
    // may find.
    documentedSession();
    measure(Measurement::LowBeam, Measurement::RightBeam, result(-1.0f, 0.0f));
    ImageLoader loader(m_control.get());
    QSize size;
    // The id is type, beam and side. The picture has its own size, while the size reported through
    // the pointer is a fixed 320 x 240.
    QCOMPARE(loader.requestImage("1/1/1", &size, {}).size(), QSize(501, 341));
    QCOMPARE(size, QSize(320, 240));
    QVERIFY(!loader.requestImage("0/1/1", &size, {}).isNull());
    // Too few and too many parts, types beyond 0 and 1 on both sides, a beam that was not
    // measured, and an empty id: each gives a null image.
    for (const char *id : {"1/1", "1/1/1/0", "2/1/1", "-1/1/1", "1/2/1", ""}) {
        QSize untouched;
        QVERIFY2(loader.requestImage(QString::fromLatin1(id), &untouched, {}).isNull(), id);
    }
    // There are just the types 0 and 1, so a number outside them must not reach into the kept
    // slots.
    for (int type : {-1, 2, 7}) {
        QVERIFY(!m_control->dateOfMeasure(type, 1, 1).isValid());
        QVERIFY(m_control->imageOfMeasure(type, 1, 1).isNull());
    }
    // The loader is still there when its controller is gone, and must then answer with a null
    // image.
    m_control.reset();
    QVERIFY(loader.requestImage("1/1/1", &size, {}).isNull());
}

// Each live result is judged as the report will judge its stored form: the
// values cut to thousandths, the rakes to tenths. Windows of the development
// parameters for a passenger car: low beam vertical below the rake -0.5/+0.3,
// horizontal +-1.0; fog light vertical only.
void TestMeasurementController::liveVerdictsAreTheReportsVerdicts_data()
{
    using V = MeasurementController::Verdict;
    QTest::addColumn<int>("beam");
    QTest::addColumn<double>("rake");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    // With a rake of 1.2 the vertical window runs from -1.7 to -0.9, so -1.25 lies inside, as does
    // a yaw of 0.25 within +-1.0.
    QTest::newRow("both inside") << 1 << 1.2 << -1.25f << 0.25f << 0 << int(V::InTolerance) << int(V::InTolerance);
    QTest::newRow("too low, yaw inside")
        << 1 << 1.2 << -2.25f << 0.75f << 0 << int(V::OutOfTolerance) << int(V::InTolerance);
    QTest::newRow("yaw beyond the half-width")
        << 1 << 1.2 << -1.0f << -1.5f << 0 << int(V::InTolerance) << int(V::OutOfTolerance);
    // Cut to thousandths the value is -0.900, exactly the upper limit, and a value on the limit
    // counts as outside. Judging the raw float would give the opposite.
    QTest::newRow("float inside, stored on the limit")
        << 1 << 1.2 << -0.90000004f << 0.0f << 0 << int(V::OutOfTolerance) << int(V::InTolerance);
    // 1.25 is cut to 1.2. With the full 1.25 the window would end at -0.95 and -0.93 would be
    // outside.
    QTest::newRow("rake kept as 1.2: window up to -0.9")
        << 1 << 1.25 << -0.93f << 0.0f << 0 << int(V::InTolerance) << int(V::InTolerance);
    // The same values as in the first row; the direction flag alone takes both verdicts away.
    QTest::newRow("flagged value") << 1 << 1.2 << -1.25f << 0.25f << 1 << int(V::NoVerdict) << int(V::NoVerdict);
    // A yaw of 3.0 is far beyond the low beam's window but gets no verdict, since this beam has
    // none.
    QTest::newRow("fog light: no horizontal window")
        << 3 << 1.2 << -1.25f << 3.0f << 0 << int(V::InTolerance) << int(V::NoVerdict);
    QTest::newRow("beam without windows")
        << int(Measurement::AfsVhdgAudi) << 1.2 << 0.0f << 0.0f << 0 << int(V::NoVerdict) << int(V::NoVerdict);
}

void TestMeasurementController::liveVerdictsAreTheReportsVerdicts()
{
    QFETCH(int, beam);
    QFETCH(double, rake);
    QFETCH(float, pitch);
    QFETCH(float, yaw);
    QFETCH(int, direction);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    // Has to be in place before the checker is built in the next statement, so that it finds the
    // tolerance windows there.
    m_bench->root().write("/vyx/imageprocessing/params.xml",
                          vyx::test::readFile(qEnvironmentVariable("VYX_SOURCE_DIR").toStdString()
                                              + "/platform/rundata/vyx/imageprocessing/params.xml"));
    const ToleranceChecker checker;
    m_control->setToleranceChecker(&checker);
    documentedSession();
    m_session->setSessionType(Vyx5SessionConfig::QuickSession);
    m_session->setRake(rake);
    // Both rakes get the value of the row, because the fog light is judged by the fog rake and the
    // other beams by the normal one.
    m_session->setFogRake(rake);
    QSignalSpy changed(m_control.get(), &MeasurementController::verdictChanged);
    m_control->prepareMeasure(beam, Measurement::LeftBeam);
    m_control->startMeasure();
    // The first stable result just reports stability, so there is no verdict yet.
    m_control->handleMeasureResult(result(pitch, yaw));
    QCOMPARE(m_control->verticalVerdict(), int(MeasurementController::NoVerdict));
    // Three equal results: the first may change the verdict, the other two must not announce it
    // again.
    for (int i = 0; i < 3; ++i)
        m_control->handleMeasureResult(result(pitch, yaw, 12.5f, false, uint8_t(direction)));
    QCOMPARE(m_control->verticalVerdict(), vertical);
    QCOMPARE(m_control->horizontalVerdict(), horizontal);
    // Announced once per change, not per result.
    QCOMPARE(changed.count(), vertical == MeasurementController::NoVerdict
                                      && horizontal == MeasurementController::NoVerdict ? 0 : 1);
    // A new beam starts unjudged.
    m_control->prepareMeasure(Measurement::LowBeam, Measurement::RightBeam);
    QCOMPARE(m_control->verticalVerdict() + m_control->horizontalVerdict(), 0);
    m_control->abortMeasure();
    // The checker lives on this function's stack while the controller lives until cleanup, so the
    // pointer has to be taken back here.
    m_control->setToleranceChecker(nullptr);
}

// A quick session keeps no before values, so two beams must give exactly two entries.
void TestMeasurementController::collectResultsListsAfterValuesByKey()
{
    m_session->setSessionType(Vyx5SessionConfig::QuickSession);
    // The high beam is measured first but expected second: the list goes by beam type and side,
    // not by time.
    measure(Measurement::HighBeam, Measurement::RightBeam, result(0.5f, -0.25f, 40.0f));
    measure(Measurement::LowBeam, Measurement::LeftBeam, result(-1.5f, 0.75f, 1.6f));
    // A null list must be accepted without harm.
    m_control->collectResults(nullptr);
    QList<BeamResult> results;
    m_control->collectResults(&results);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].beamType, 1);
    QCOMPARE(results[0].beamLocation, 0);
    QCOMPARE(results[0].vertical.value, -1.5);
    QCOMPARE(results[0].horizontal.value, 0.75);
    // The lux arrives as a float. Written as 1.6 x 625.0 in double, the expected value could
    // differ in the last digits.
    QCOMPARE(results[0].candela, double(1.6f) * 625.0);
    QCOMPARE(results[1].beamType, 2);
    QCOMPARE(results[1].beamLocation, 1);
    QCOMPARE(results[1].lux, 40.0);
    QCOMPARE(results[1].vertical.passed, false);
}

// One transaction: a failing third result leaves no measurement and keeps
// everything for a second try, which stores it all and ends the session.
void TestMeasurementController::finalizeStoresEverythingOrNothing()
{
    documentedSession();
    measure(Measurement::LowBeam, Measurement::LeftBeam, result(-1.25f, 0.25f));
    measure(Measurement::HighBeam, Measurement::RightBeam, result(0.5f, -0.5f));
    // Two beams with a before and an after value make four rows. The trigger lets two in and
    // refuses the third, so the failure falls in the middle of the transaction.
    QVERIFY(exec("CREATE TRIGGER third BEFORE INSERT ON measure_results "
                 "WHEN (SELECT COUNT(*) FROM measure_results) >= 2 BEGIN SELECT RAISE(ABORT, 'full'); END"));
    {
        DebugCapture debug;
        QVERIFY(!m_control->finalize(false));
        QVERIFY(debug.hasLine(" Aborting - error storing measurement results"));
    }
    // The vehicle's measurement was inserted before the results, so an empty table shows that it
    // was rolled back too.
    QCOMPARE(count("SELECT COUNT(*) FROM measurements"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results"), 0);
    QVERIFY(m_control->hasMeasurement());
    // The session has to stay open after the failure, or the second try would have no car to store
    // for.
    QCOMPARE(m_session->sessionType(), Vyx5SessionConfig::DocumentedSession);
    QVERIFY(exec("DROP TRIGGER third"));
    QVERIFY(m_control->finalize(false));
    // The rakes are stored in tenths: 1.2 as 12 and 1.0 as 10.
    QCOMPARE(count(QString("SELECT COUNT(*) FROM measurements WHERE id_carhistory = %1 AND norm = 0 AND "
                           "vehicleType = 1 AND rake = 12 AND fogRake = 10 AND drivingDirection = 1 AND "
                           "distance = 60").arg(m_car)),
             1);
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results r JOIN measurements m ON r.id_measurement = m.id"), 4);
    // Measure type 1 is the after value. Deviations and lux are stored in thousandths: -1.25 as
    // -1250 and 12.5 as 12500.
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results WHERE beamType = 1 AND beamLocation = 0 AND "
                   "measureType = 1 AND pitch = -1250 AND yaw = 250 AND lux = 12500"),
             1);
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results WHERE beamType = 2 AND measureType = 0"), 1);
    QVERIFY(!m_control->hasMeasurement());
    QCOMPARE(m_session->sessionType(), Vyx5SessionConfig::NoSession);
    // Success ends the session and also forgets its car, so a further finalize could not store the
    // same vehicle twice.
    QCOMPARE(m_session->carHistoryId(), -1);
}

// A BEGIN refused (here: a transaction already open on the connection)
// stores nothing, even once that other transaction commits.
void TestMeasurementController::finalizeFailsWhenItsTransactionCannotBegin()
{
    documentedSession();
    measure(Measurement::LowBeam, Measurement::LeftBeam, result(-1.25f, 0.25f));
    QSqlDatabase db = HistoryDatabase::database();
    // SQLite has no nested transactions, so the controller's own BEGIN on this same connection is
    // refused.
    QVERIFY(db.transaction());
    {
        DebugCapture debug;
        QVERIFY(!m_control->finalize(false));
        QVERIFY(debug.hasLine(" Aborting - can't begin transaction"));
    }
    // Committing would make visible anything finalize had written into the foreign transaction;
    // the counts below show that there was nothing.
    QVERIFY(db.commit());
    QCOMPARE(count("SELECT COUNT(*) FROM measurements"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results"), 0);
    QVERIFY(m_control->hasMeasurement());
    // With the connection free again the kept values are stored after all, one before and one
    // after value.
    QVERIFY(m_control->finalize(false));
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results"), 2);
}

void TestMeasurementController::finalizeWithoutSessionOrCar()
{
    // Nothing kept still stores the vehicle's measurement.
    documentedSession();
    // This success also ends the session and drops its car, which leaves the next step without
    // one.
    QVERIFY(m_control->finalize(false));
    QCOMPARE(count("SELECT COUNT(*) FROM measurements"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results"), 0);
    // Without a car no measurement id.
    m_session->setSessionType(Vyx5SessionConfig::QuickSession);
    measure(Measurement::LowBeam, Measurement::LeftBeam, result(-1.25f, 0.25f));
    {
        DebugCapture debug;
        // The values stay with the controller after the failure, as the check on hasMeasurement
        // below confirms.
        QVERIFY(!m_control->finalize(false));
        QVERIFY(debug.hasLine(" Aborting - invalid measurement ID!"));
    }
    QVERIFY(m_control->hasMeasurement());
    QCOMPARE(count("SELECT COUNT(*) FROM measurements"), 1);
    // Without a session nothing begins.
    m_session.reset();
    {
        DebugCapture debug;
        // The controller was given a pointer to the session that has just been deleted; it has to
        // notice this and not use it.
        QVERIFY(!m_control->finalize(true));
        QVERIFY(debug.hasLine(" Aborting - no session available"));
    }
    QVERIFY(m_control->hasMeasurement());
    // A transaction can begin only if none is open, so this shows that the failed attempts left
    // none behind.
    QVERIFY(HistoryDatabase::database().transaction());
    QVERIFY(HistoryDatabase::database().rollback());
}

// The stored measurement goes to the report manager's queue and its run: a
// deleting run removes exactly that measurement.
void TestMeasurementController::finalizeQueuesTheReport()
{
    // Delete mode needs none of the collaborators passed as null here, and its result can be read
    // from the database.
    ReportManager reports(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    reports.setManagerMode(ReportManager::Delete);
    QSignalSpy finished(&reports, &ReportManager::reportGenerationFinished);
    // Declared after the report manager it points to, and therefore destroyed before it.
    MeasurementController control(m_backend.get(), &reports);
    control.setSessionConfig(m_session.get());
    documentedSession();
    // A second measurement of the same car that is not queued. It must survive the run.
    HistoryDatabase::storeMeasurement(int(m_car), 0, 1, 1.0, 1.0, 1, 60);
    control.prepareMeasure(Measurement::LowBeam, Measurement::LeftBeam);
    // Finished without a result, so the stored measurement has no values.
    control.finishMeasure();
    QVERIFY(control.finalize(true));
    // The run is over when finalize returns, so the signal can be counted without waiting.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(ReportManager::NoErrorDelete));
    // The one left is the measurement stored by hand; the queued one was stored and then deleted
    // again.
    QCOMPARE(count("SELECT COUNT(*) FROM measurements"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM measure_results"), 0);
}

QTEST_GUILESS_MAIN(TestMeasurementController)
#include "test_measurementcontroller.moc"
