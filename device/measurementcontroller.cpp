/*
 * Takes one beam at a time from preparation to a stored result, sending commands over the broker
 * link and reacting to the results that come back. The beam being measured lives in m_current; a
 * commit hands the object to m_kept, which then owns it, so the two must not both delete it.
 * Results are dropped until one is stable; in a documented session that one becomes the before
 * value and a fresh object takes over as current. Later results are judged and copied into the
 * current object, which finishMeasure commits as the after value. finalize writes what m_kept
 * holds to the history and clears session and controller.
 */
#include "measurementcontroller.h"

#include "historydatabase.h"
#include "imagestreamitembackend.h"
#include "measurement.h"
#include "quorixcontroller.h"
#include "reportmanager.h"
#include "storedunits.h"
#include "tolerancechecker.h"
#include "vyx5sessionconfig.h"

#include <QDebug>
#include <QQmlEngine>
#include <QSqlDatabase>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The picture kept with a measurement: the frame from (70, 80) to (570, 420)
// inclusive, where the tolerance window lies, with the overlay.
const QRect kMeasurementPicture(QPoint(70, 80), QPoint(570, 420));

// A stored value is kept in thousandths of a 32-bit integer; far below that
// range, so a value beyond it is a broken record, not a headlamp.
constexpr double kLargestResult = 1000000.0;

// A double as the 32-bit float the board's command carries: beyond the float
// range it becomes infinite with its sign (a plain conversion is undefined).
float toCommandFloat(double value)
{
    // NaN and infinities fail the isfinite test and take the plain conversion below, which keeps
    // them as they are; 1e39 becomes +infinity and -1e39 becomes -infinity.
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::copysign(std::numeric_limits<float>::infinity(), float(std::copysign(1.0, value)));
    return float(value);
}

bool plausible(float value)
{
    // At the limit, 1000000 in thousandths is 1000000000, still below the 32-bit maximum of
    // 2147483647. NaN and infinity fail the first test.
    return std::isfinite(value) && std::fabs(double(value)) <= kLargestResult;
}

// A rake as the history keeps it (whole tenths), which is what the report
// judges with; a rake it cannot keep stays as it is.
double storedRake(double rake)
{
    // For example, 12 tenths come back as 1.2. Judging with the unrounded rake could give a live
    // verdict that differs from the report's.
    const std::optional<int> tenths = vyx::storedUnits(rake, 10);
    return tenths ? double(*tenths) / 10.0 : rake;
}

// The verdict `check` gives the live `value` in its stored form; NoVerdict
// when the beam has no window in that direction (the check sets no limit).
MeasurementController::Verdict verdictOf(double value, const std::function<void(ToleranceValue *)> &check)
{
    ToleranceValue v;
    v.value = ToleranceChecker::storedValue(value);
    // The checker leaves the record untouched when there is no window, so a NaN that survives the
    // call means nothing was judged. Zero would not do as the marker, since it can be a real
    // limit.
    v.highLimit = std::numeric_limits<double>::quiet_NaN();
    check(&v);
    if (std::isnan(v.highLimit))
        return MeasurementController::NoVerdict;
    return v.passed ? MeasurementController::InTolerance : MeasurementController::OutOfTolerance;
}

} // namespace

int processingBeamCode(int beamType)
{
    switch (beamType) {
    case Measurement::LowBeam:
        return 0;
    case Measurement::HighBeam:
        return 1;
    case Measurement::FogLight:
        return 2;
    default:
        // The adaptive beams follow without gaps, one below their BeamType: AfsVhdgVw (5) gives 4
        // and AfsPeugeotRenault (16) gives 15. This relies on the enumeration staying contiguous.
        // UnspecifiedBeam (0) and LowBeamSymmetric (4) fall through to -1.
        if (beamType >= Measurement::AfsVhdgVw && beamType <= Measurement::AfsPeugeotRenault)
            return beamType - 1;
        return -1;
    }
}

float targetInclination(const Vyx5SessionConfig &session, int beamType)
{
    if (session.norm() == 0)
        return toCommandFloat(beamType == Measurement::FogLight ? session.fogRake() : session.rake());
    // The session keeps the SAE fog rake as a float: divided by the constant
    // in the same precision, 76.2 gives exactly 1.
    if (beamType == Measurement::FogLight)
        return toCommandFloat(double(session.fogRake_SAE()) / double(76.2f));
    // For SAE the procedure and the mounting height add up: procedure 0 with height 1 gives 0.66 +
    // 0.66 = 1.32, with height 2 it gives 0.66 + 0.84 = 1.50. Another procedure leaves just the
    // height's share, and another height adds nothing.
    float inclination = session.adjustmentProcedure_SAE() == 0 ? 0.66f : 0.0f;
    if (session.mountHeight_SAE() == 1)
        inclination += 0.66f;
    else if (session.mountHeight_SAE() == 2)
        inclination += 0.84f;
    return inclination;
}

void connectMeasurementController(QuorixController *link, MeasurementController *controller)
{
    // The default connection type queues the call when the signal is emitted in a thread other
    // than the controller's, so the handler needs no locking.
    QObject::connect(link, &QuorixController::newMeasure, controller, &MeasurementController::handleMeasureResult);
}

void registerMeasureVerdict()
{
    // QML can read the enumeration's values but not create a controller; the text is the error it
    // reports on an attempt. Register before loading a view that imports the module.
    qmlRegisterUncreatableType<MeasurementController>("com.pellio_gmbh.vyx5.measurement", 1, 0, "MeasureVerdict",
                                                      QStringLiteral("MeasureVerdict"));
}

MeasurementController::MeasurementController(ImageStreamItemBackend *imageBackend, ReportManager *reportManager,
                                             QObject *parent)
    : QObject(parent), m_imageBackend(imageBackend), m_reportManager(reportManager)
{
}

MeasurementController::~MeasurementController()
{
    // The map frees the kept measurements itself. The current one is separate from them here,
    // because each commit of it is followed by a replacement or by null.
    delete m_current;
}

void MeasurementController::setSessionConfig(Vyx5SessionConfig *session)
{
    m_session = session;
}

void MeasurementController::setToleranceChecker(const IToleranceChecker *checker)
{
    m_toleranceChecker = checker;
}

int MeasurementController::currentBeamType() const
{
    return m_current ? m_current->beamType() : -1;
}

int MeasurementController::currentBeamLocation() const
{
    return m_current ? m_current->beamLocation() : -1;
}

bool MeasurementController::hasMeasurement() const
{
    // An entry is created in commit, which fills one of its slots at once, and is erased as a
    // whole, so a map with entries means there is a measurement.
    return !m_kept.empty();
}

Measurement *MeasurementController::kept(int measureType, int beamType, int beamLocation) const
{
    // The type indexes a two-element array below, so a number from a view must be checked first.
    if (measureType != Measurement::PreMeasurement && measureType != Measurement::PostMeasurement)
        return nullptr;
    // A lookup with find adds no entry. The index operator would create an empty pair, and
    // hasMeasurement would then report true. A right high beam has the key 2 * 10 + 1 = 21.
    const auto entry = m_kept.find(keyOf(beamType, beamLocation));
    return entry == m_kept.end() ? nullptr : entry->second.slot[size_t(measureType)].get();
}

bool MeasurementController::isKept(const Measurement *m) const
{
    // Compares object identity, not just beam and side: a fresh current measurement of a beam with
    // a kept before value is itself not kept.
    return m
        && (kept(Measurement::PreMeasurement, m->beamType(), m->beamLocation()) == m
            || kept(Measurement::PostMeasurement, m->beamType(), m->beamLocation()) == m);
}

QDateTime MeasurementController::dateOfMeasure(int measureType, int beamType, int beamLocation) const
{
    const Measurement *m = kept(measureType, beamType, beamLocation);
    return m ? m->time() : QDateTime();
}

QImage MeasurementController::imageOfMeasure(int measureType, int beamType, int beamLocation) const
{
    const Measurement *m = kept(measureType, beamType, beamLocation);
    return m ? m->image() : QImage();
}

bool MeasurementController::isDocumentedSession() const
{
    return m_session && (m_session->sessionType() == Vyx5SessionConfig::DocumentedSession
                         || m_session->sessionType() == Vyx5SessionConfig::DocumentedHistorySession);
}

void MeasurementController::send(const Msg_GUI_MeasureCmd_t &command)
{
    Msg_GUI_MeasureCmd_t copy = command;
    QuorixController::sendMessage(MSG_ID_GUI_MEASURE_CMD, sizeof copy, &copy);
}

void MeasurementController::sendStop()
{
    Msg_GUI_MeasureCmd_t command{};
    // GUI_MEASURE_START is 0, so a zeroed record without this line would be a start command.
    command.command = GUI_MEASURE_STOP;
    send(command);
}

void MeasurementController::applyResult(Measurement *m, const Msg_IP_MeasurementResult_t &result) const
{
    m->setLux(double(result.lux));
    m->setPitch(double(result.pitchPercent));
    m->setYaw(double(result.yawPercent));
    m->setIsValid(result.directionFlags == 0);
}

void MeasurementController::commit(Measurement *m, int measureType)
{
    // The picture shows the moment of the commit. If the backend is gone, the measurement keeps
    // the image it had, which is null for a fresh one.
    if (m_imageBackend)
        m->setImage(m_imageBackend->grabImage(kMeasurementPicture, true));
    m->setTimeToNow();
    m->setIsManual(!m_automaticMode);
    std::unique_ptr<Measurement> &slot = m_kept[keyOf(m->beamType(), m->beamLocation())].slot[size_t(measureType)];
    // Takes ownership and deletes the slot's previous measurement. When the before value is
    // committed again it is already in its slot, and resetting to the same pointer would delete it
    // while keeping the pointer.
    if (slot.get() != m)
        slot.reset(m);
}

void MeasurementController::prepareMeasure(int beamType, int beamLocation)
{
    // The object just committed as the before value stays with the kept ones.
    if (!isKept(m_current))
        delete m_current;
    m_current = new Measurement(beamType, beamLocation);
    // The old verdicts belong to the replaced measurement. The stability wait and the result count
    // are left alone, so the handler can swap the current object in the middle of a run.
    setVerdicts(NoVerdict, NoVerdict);
}

void MeasurementController::startMeasure()
{
    // A new run must wait for a stable beam again, even if the previous run had already reached
    // one.
    m_waitingForStable = true;
    m_resultCounter = 0;
    if (!m_current) {
        qDebug() << Q_FUNC_INFO << "ERROR: call prepareMeasure first!";
        return;
    }
    const int beamCode = processingBeamCode(m_current->beamType());
    if (beamCode < 0) {
        qDebug() << "ERROR: Can't map unknown BeamType" << m_current->beamType();
        qDebug() << "ERROR: Can't start measurement: Invalid BeamType";
        return;
    }
    Msg_GUI_MeasureCmd_t command{};
    command.beamCode = uint32_t(beamCode);
    command.side = m_current->beamLocation() == Measurement::LeftBeam ? 0 : 1;
    command.manual = 0;
    // If manual mode was on, this sends its own mode command, which therefore precedes the start
    // command.
    setIsAutomaticMode(true);
    if (!m_session) {
        qDebug() << "ERROR: Can't start measurement: No session available";
        return;
    }
    const int norm = m_session->norm();
    command.norm = uint32_t(norm);
    command.vehicleType = uint32_t(m_session->vehicleType());
    // Any norm other than 0 gives 1; with norm 0 the driving direction decides, 0 giving 0 and
    // other values 1.
    command.aiming = norm != 0 || m_session->drivingDirection() != 0 ? 1 : 0;
    command.inclination = targetInclination(*m_session, m_current->beamType());
    command.command = GUI_MEASURE_START;
    qDebug() << "startMeasure Type:" << beamCode;
    send(command);
}

void MeasurementController::finishMeasure()
{
    if (!m_current) {
        qDebug() << Q_FUNC_INFO << "ERROR: no current measurement";
    } else {
        commit(m_current, Measurement::PostMeasurement);
        // The map owns the object now, so the pointer is cleared without a delete. The stop below
        // goes out even when nothing was current.
        m_current = nullptr;
    }
    sendStop();
}

void MeasurementController::abortMeasure()
{
    sendStop();
    if (m_current) {
        // Must be asked before the erase, which removes both the before and the after value of
        // this beam and side. An object held there is freed by the erase and must not be deleted
        // again.
        const bool held = isKept(m_current);
        m_kept.erase(keyOf(m_current->beamType(), m_current->beamLocation()));
        if (!held)
            delete m_current;
        m_current = nullptr;
    }
    emit measureAborted();
}

void MeasurementController::reset()
{
    // A current measurement the hash holds goes with it.
    if (isKept(m_current))
        m_current = nullptr;
    m_kept.clear();
    // Reached with a current measurement outside the map: the abort deletes it, sends the stop and
    // signals the views. Without one, no stop command is sent.
    if (m_current)
        abortMeasure();
}

void MeasurementController::setIsAutomaticMode(bool arg)
{
    if (m_automaticMode == arg)
        return;
    m_automaticMode = arg;
    emit isAutomaticModeChanged(arg);
    Msg_GUI_MeasureCmd_t command{};
    command.command = GUI_MEASURE_SET_MODE;
    command.manual = arg ? 0 : 1;
    send(command);
    // After a switch the before value is thus taken anew at the 30th result that follows. Setting
    // the mode already in force returns above and leaves the count running.
    m_resultCounter = 0;
}

void MeasurementController::handleMeasureResult(Msg_IP_MeasurementResult_t result)
{
    if (!m_current)
        return;
    // Such values could never be stored, and every later store of the
    // vehicle would fail with them.
    if (!plausible(result.pitchPercent) || !plausible(result.yawPercent) || !plausible(result.lux)) {
        qDebug() << "ERROR: invalid measurement result ignored";
        return;
    }
    if (m_waitingForStable) {
        m_waitingForStable = (result.flags & IP_RESULT_NOT_STABLE) != 0;
        // Unstable results are dropped whole: not shown, judged or counted.
        if (m_waitingForStable)
            return;
        if (isDocumentedSession()) {
            applyResult(m_current, result);
            commit(m_current, Measurement::PreMeasurement);
            // The committed object now belongs to the map, so live values need a new one;
            // otherwise they would overwrite the before value.
            prepareMeasure(m_current->beamType(), m_current->beamLocation());
        }
        emit sensorStable();
        return;
    }
    ++m_resultCounter;
    // The first stable result gave a provisional before value; the 30th counted result replaces
    // its numbers, picture and time. The equality test makes this happen once per count, so later
    // adjustment of the headlamp does not alter it.
    if (m_resultCounter == 30 && isDocumentedSession()) {
        if (Measurement *before = kept(Measurement::PreMeasurement, m_current->beamType(),
                                       m_current->beamLocation())) {
            applyResult(before, result);
            commit(before, Measurement::PreMeasurement);
        }
    }
    // Judged before the signal, so a view that reads the verdicts while handling it gets those of
    // this same result.
    judge(result);
    emit measureResultReceived(result.directionFlags, result.pitchPercent, result.pitchArcMin, result.pitchMm,
                               result.yawPercent, result.yawArcMin, result.yawMm, result.lux);
    // Each result overwrites the previous one, so finishMeasure commits the latest values
    // received.
    applyResult(m_current, result);
}

void MeasurementController::judge(const Msg_IP_MeasurementResult_t &result)
{
    // A flagged value is not a measurement of the beam: it gets no verdict.
    if (!m_toleranceChecker || !m_session || result.directionFlags != 0) {
        setVerdicts(NoVerdict, NoVerdict);
        return;
    }
    // Relies on the caller having checked that there is a current measurement.
    const int beamType = m_current->beamType();
    const int vehicleType = m_session->vehicleType();
    const double rake = storedRake(m_session->rake());
    const double fogRake = storedRake(m_session->fogRake());
    const bool rightSide = m_current->beamLocation() == Measurement::RightBeam;
    setVerdicts(verdictOf(double(result.pitchPercent),
                          [&](ToleranceValue *v) {
                              m_toleranceChecker->checkVertical(v, beamType, vehicleType, rake, fogRake);
                          }),
                verdictOf(double(result.yawPercent), [&](ToleranceValue *v) {
                    m_toleranceChecker->checkHorizontal(v, beamType, rightSide, vehicleType);
                }));
}

void MeasurementController::setVerdicts(Verdict vertical, Verdict horizontal)
{
    if (vertical == m_verticalVerdict && horizontal == m_horizontalVerdict)
        return;
    // Both are set before the signal because the two properties share it; a reader would otherwise
    // see one new and one old verdict.
    m_verticalVerdict = vertical;
    m_horizontalVerdict = horizontal;
    emit verdictChanged();
}

bool MeasurementController::storeKeptResults(qlonglong measurementId) const
{
    for (const auto &[key, pair] : m_kept) {
        Q_UNUSED(key)
        bool stored = true;
        for (int type : {Measurement::PreMeasurement, Measurement::PostMeasurement}) {
            // The store call stands before the && so that the after value is still attempted when
            // the before value failed. Empty slots are skipped, and with nothing kept the result
            // is true.
            if (const Measurement *m = pair.slot[size_t(type)].get())
                stored = HistoryDatabase::storeMeasurementResult(measurementId, type, m) && stored;
        }
        if (!stored)
            return false;
    }
    return true;
}

bool MeasurementController::finalize(bool saveOrSend)
{
    if (!m_session) {
        qDebug() << " Aborting - no session available";
        return false;
    }
    // The session's row and the beam rows are written between here and the commit, so a failure in
    // either rolls back both.
    QSqlDatabase db = HistoryDatabase::database();
    // Without a transaction of its own each row would commit alone.
    if (!db.transaction()) {
        qDebug() << " Aborting - can't begin transaction";
        return false;
    }
    const qlonglong measurementId = m_session->storeMeasurement();
    if (measurementId == -1) {
        qDebug() << " Aborting - invalid measurement ID!";
        db.rollback();
        return false;
    }
    if (!storeKeptResults(measurementId)) {
        qDebug() << " Aborting - error storing measurement results";
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        qDebug() << " Aborting - can't commit transaction";
        db.rollback();
        return false;
    }
    // Runs once the new rows are committed, outside their transaction.
    HistoryDatabase::deleteOldEntries();
    if (saveOrSend && m_reportManager) {
        // Must come before the session reset below, since it still reads the car's history id from
        // the session.
        m_reportManager->addMeasurement(m_session->carHistoryId(), measurementId);
        m_reportManager->processMeasurements();
    }
    m_session->reset();
    reset();
    return true;
}

void MeasurementController::collectResults(QList<BeamResult> *results)
{
    if (!results)
        return;
    for (const auto &[key, pair] : m_kept) {
        Q_UNUSED(key)
        const Measurement *m = pair.slot[Measurement::PostMeasurement].get();
        // A beam with just a before value is left out.
        if (!m)
            continue;
        BeamResult r;
        r.beamType = m->beamType();
        r.beamLocation = m->beamLocation();
        // Only the values are filled in here; limits and verdicts are not touched. Entries are
        // appended to what the list already holds, in key order: left low beam (10), right low
        // beam (11), left high beam (20).
        r.vertical.value = m->pitch();
        r.horizontal.value = m->yaw();
        r.lux = m->lux();
        r.candela = m->candela();
        results->append(r);
    }
}
