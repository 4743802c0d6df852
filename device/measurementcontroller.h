#pragma once
// Runs the headlamp measurement: turns the view's requests into measurement
// commands for image processing, follows its results until the beam is
// stable, keeps the committed before/after measurements of the vehicle and,
// at the end, stores them in the history in one transaction and queues the
// report. GUI thread only.

#include "imeasurementcontroller.h"
#include "msgcatalogue.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <array>
#include <map>
#include <memory>

class IToleranceChecker;
class ImageStreamItemBackend;
class Measurement;
class QuorixController;
class ReportManager;
class Vyx5SessionConfig;

// The before and after measurement of one beam and side, indexed by
// Measurement::MeasurementType; owns both.
struct MeasurementPair
{
    std::array<std::unique_ptr<Measurement>, 2> slot;
};

class MeasurementController : public QObject, public IMeasurementController
{
    Q_OBJECT
    Q_PROPERTY(bool isAutomaticMode READ isAutomaticMode WRITE setIsAutomaticMode NOTIFY isAutomaticModeChanged)
    Q_PROPERTY(int verticalVerdict READ verticalVerdict NOTIFY verdictChanged)
    Q_PROPERTY(int horizontalVerdict READ horizontalVerdict NOTIFY verdictChanged)

public:
    // The judgement of the latest live value in one direction.
    enum Verdict {
        NoVerdict,      // no value yet, a value image processing flags, or no window in that direction
        InTolerance,
        OutOfTolerance,
    };
    Q_ENUM(Verdict)

    // Both borrowed; the backend may go away before this object.
    MeasurementController(ImageStreamItemBackend *imageBackend, ReportManager *reportManager,
                          QObject *parent = nullptr);
    ~MeasurementController() override;

    // The session whose vehicle is measured; it may go away.
    void setSessionConfig(Vyx5SessionConfig *session);
    // The checker that judges the live values, as the report judges the
    // stored ones; borrowed. Without one every verdict is NoVerdict.
    void setToleranceChecker(const IToleranceChecker *checker);

    bool isAutomaticMode() const { return m_automaticMode; }
    // The Verdict of the latest live pitch and yaw of the current beam.
    int verticalVerdict() const { return m_verticalVerdict; }
    int horizontalVerdict() const { return m_horizontalVerdict; }

    // The beam and side being measured; -1 when none is prepared.
    Q_INVOKABLE int currentBeamType() const;
    Q_INVOKABLE int currentBeamLocation() const;
    // Whether any beam has a committed measurement.
    Q_INVOKABLE bool hasMeasurement() const;
    // When the kept measurement of that slot was committed; null when there is
    // none or `measureType` is neither before (0) nor after (1).
    Q_INVOKABLE QDateTime dateOfMeasure(int measureType, int beamType, int beamLocation) const;
    // A copy of that kept measurement's picture; null as for dateOfMeasure.
    QImage imageOfMeasure(int measureType, int beamType, int beamLocation) const;
    // Stores the session's measurement with every kept beam in one
    // transaction of the history, then (saveOrSend) queues its report, and
    // resets session and controller. False, with everything kept, when
    // anything fails or there is no session.
    Q_INVOKABLE bool finalize(bool saveOrSend);

    void collectResults(QList<BeamResult> *results) override;

public slots:
    // A fresh current measurement of that beam and side; a replaced one that
    // was never committed is deleted.
    void prepareMeasure(int beamType, int beamLocation);
    // Commands image processing to measure the current beam for the session.
    void startMeasure();
    // Keeps the current measurement as the after-adjustment value and stops.
    void finishMeasure();
    // Stops and drops the current beam's measurements.
    void abortMeasure();
    // Drops every kept measurement, then aborts a current one.
    void reset();
    // One result record of image processing.
    void handleMeasureResult(Msg_IP_MeasurementResult_t result);
    // Switches between automatic and manual measuring; restarts the count
    // towards the before-adjustment value.
    void setIsAutomaticMode(bool arg);

signals:
    void isAutomaticModeChanged(bool arg);
    void measureResultReceived(int direction, float pitchInPercent, float pitchInAngMins, float pitchInMillimeter,
                               float yawInPercent, float yawInAngMins, float yawInMillimeter, float brightness);
    void sensorStable();
    void measureAborted();
    void verdictChanged();

private:
    static int keyOf(int beamType, int beamLocation) { return beamType * 10 + beamLocation; }
    bool isDocumentedSession() const;
    // Sends a measurement command; `command` other than start carries only its
    // own words.
    static void send(const Msg_GUI_MeasureCmd_t &command);
    void sendStop();
    void applyResult(Measurement *m, const Msg_IP_MeasurementResult_t &result) const;
    void commit(Measurement *m, int measureType);
    Measurement *kept(int measureType, int beamType, int beamLocation) const;
    // Whether `m` is one of the kept measurements (null is not).
    bool isKept(const Measurement *m) const;
    // Writes the kept measurements below `measurementId`; false at the first
    // failing store.
    bool storeKeptResults(qlonglong measurementId) const;
    // Judges a live result of the current beam for the session's vehicle.
    void judge(const Msg_IP_MeasurementResult_t &result);
    void setVerdicts(Verdict vertical, Verdict horizontal);

    QPointer<ImageStreamItemBackend> m_imageBackend;
    ReportManager *m_reportManager;
    // Ordered by key, the order in which results are listed.
    std::map<int, MeasurementPair> m_kept;
    Measurement *m_current = nullptr;
    QPointer<Vyx5SessionConfig> m_session;
    bool m_waitingForStable = true;
    qint32 m_resultCounter = 0;
    bool m_automaticMode = true;
    const IToleranceChecker *m_toleranceChecker = nullptr;
    Verdict m_verticalVerdict = NoVerdict;
    Verdict m_horizontalVerdict = NoVerdict;
};

// The processing beam code of a BeamType; -1 for a beam image processing
// cannot measure.
int processingBeamCode(int beamType);
// The target vertical inclination in percent that a start command carries.
float targetInclination(const Vyx5SessionConfig &session, int beamType);
// Connects the broker link's results to the controller, as the program does
// (queued onto the controller's thread).
void connectMeasurementController(QuorixController *link, MeasurementController *controller);
// Makes MeasurementController::Verdict known to QML as MeasureVerdict in
// "com.pellio_gmbh.vyx5.measurement".
void registerMeasureVerdict();
