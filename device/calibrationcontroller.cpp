/*
 * Runs one calibration at a time as a small state machine made of m_active, m_calibType and two
 * result counters. A type is set while idle, startCalibration makes it active, continueCalibration
 * asks for the next brightness stage, and finishCalibration begins the write. The write is paced
 * by handleMeasuredValues, which counts incoming results and sends the write commands when a
 * counter is full; handleCalibStatus advances the stage and reports the outcome. The state returns
 * to idle only through abortCalibration, which reset also uses.
 */
#include "calibrationcontroller.h"

#include "quorixcontroller.h"

#include <QDebug>

namespace {

// The start command of each type; the later brightness stages and the check
// start without one (-1), and CT_None never starts.
int startCommand(CalibrationController::CalibType type)
{
    switch (type) {
    case CalibrationController::CT_HVCalib:
        return GUI_CALIB_START_HV;
    case CalibrationController::CT_BlackLevelCalib:
        return GUI_CALIB_START_BLACK_LEVEL;
    case CalibrationController::CT_IlluminationCalib_64:
        return GUI_CALIB_START_ILLUMINATION;
    case CalibrationController::CT_HVCalibCheck:
        return GUI_CALIB_START_HV_CHECK;
    default:
        return -1;
    }
}

} // namespace

CalibrationController::CalibrationController(QObject *parent, SystemControl *systemControl)
    : QObject(parent)
    , m_systemControl(systemControl)
{
    clearState();
}

// Back to idle without signals; the inclinometer option and the waits stay.
void CalibrationController::clearState()
{
    // Activity and type are cleared together, so an active calibration has a type at all times.
    m_active = false;
    m_calibType = CT_None;
    m_calibWrittenSuccessfully = false;
    for (float *value : {&m_illuminationValue, &m_blackLevelValue, &m_hvPosX, &m_hvPosY, &m_hvPercentX,
                         &m_hvPercentY, &m_writtenBlackLevel, &m_writtenHVPosX, &m_writtenHVPosY,
                         &m_writtenHVAngleX, &m_writtenHVAngleY, &m_writtenLuxCurveSlope})
        *value = 0.0f;
}

void CalibrationController::sendCommand(uint32_t command)
{
    Msg_GUI_CalibCmd_t message{command};
    QuorixController::sendMessage(MSG_ID_GUI_CALIB_CMD, sizeof message, &message);
}

// The measurement's stop ends a calibration too.
void CalibrationController::sendMeasureStop()
{
    // The braces zero the other fields of the message, so only the command carries a value.
    Msg_GUI_MeasureCmd_t message{};
    message.command = GUI_MEASURE_STOP;
    QuorixController::sendMessage(MSG_ID_GUI_MEASURE_CMD, sizeof message, &message);
}

bool CalibrationController::isIlluminationStage() const
{
    // The final brightness check is left out on purpose of both users of this test:
    // continueCalibration sends nothing for it, and handleCalibStatus does not advance past it
    // into the HV check.
    return m_calibType == CT_IlluminationCalib_64 || m_calibType == CT_IlluminationCalib_32
        || m_calibType == CT_IlluminationCalib_1;
}

void CalibrationController::startCalibration()
{
    if (m_active || m_calibType == CT_None) {
        qDebug() << "Calib: Error, trying to start calibration, calibration still active or undefined calbration type!";
        return;
    }
    // A type without a start command still becomes active below, so that it can be continued,
    // finished or aborted like the others.
    const int command = startCommand(m_calibType);
    if (command >= 0)
        sendCommand(uint32_t(command));
    m_active = true;
}

void CalibrationController::continueCalibration()
{
    if (!m_active || m_calibType == CT_None) {
        qDebug() << "Calib: Error, trying to continue calibration, calibration not active or undefined calbration type!";
        return;
    }
    // For the other types an active calibration has no next stage to ask for, and the call ends
    // without a message or a log line.
    if (isIlluminationStage())
        sendCommand(GUI_CALIB_CONTINUE);
}

void CalibrationController::finishCalibration()
{
    if (!m_active || m_calibType == CT_None) {
        qDebug() << "Calib: Error, trying to finish calibration, though non is active!";
        return;
    }
    qDebug() << "Calib: finishing calibration";
    if (m_calibType == CT_HVCalib) {
        // Only the counter is armed here; handleMeasuredValues sends the first write command once
        // enough results have come in. Assigning the whole struct also sets the count back to 0,
        // so a repeated call starts the wait again.
        m_firstWriteWait = {true, 0};
    } else {
        m_secondWriteWait = {true, 0};
        sendCommand(GUI_CALIB_WRITE_FIRST);
    }
}

void CalibrationController::abortCalibration()
{
    if (!m_active || m_calibType == CT_None) {
        qDebug() << "Calib: Error, trying to abort calibration, though non is active!";
        return;
    }
    qDebug() << "Calib: aborting calibration";
    sendMeasureStop();
    // A wait left counting would send its write command into the next
    // calibration.
    m_firstWriteWait.on = false;
    // Only the switches are cleared; a stale count does no harm because arming a wait always
    // starts it from 0.
    m_secondWriteWait.on = false;
    clearState();
}

void CalibrationController::reset()
{
    // The test keeps an idle reset quiet, since abortCalibration logs an error when nothing is
    // active.
    if (m_active)
        abortCalibration();
}

void CalibrationController::handleMeasuredValues(Msg_IP_MeasurementResult_t result)
{
    // The live values follow each result, whether or not a calibration is active, and each setter
    // signals its own change.
    setIlluminationValue(result.lux);
    setBlackLevelValue(result.blackLevel);
    setHVPosX(result.hvPointX);
    setHVPosY(result.hvPointY);
    setHVPercentX(result.yawPercent);
    setHVPercentY(result.pitchPercent);
    // The record has no fields for the written horizontal angle and lux-curve
    // slope: those two stay as they are rather than repeat the black level.
    if (result.flags == IP_RESULT_CALIB_WRITTEN) {
        // These copies are taken only from a result whose flags equal the written mark as a whole
        // value. They then hold still while the live values above move on with later results.
        setCalibWrittenBlackLevelValue(result.blackLevel);
        setCalibWrittenHVPosXValue(result.hvPointX);
        setCalibWrittenHVPosYValue(result.hvPointY);
        setCalibWrittenHVAngleYValue(result.hvAngleY);
    }
    // The result that ends the first wait is the first of the second.
    if (m_firstWriteWait.on && ++m_firstWriteWait.count >= kWriteWait) {
        // For HV, the 25th result after finishCalibration sends the first write command and arms
        // the second wait. The next block counts that same result as 1, so the second command goes
        // out with result 49. For the other types the second wait is already running, and the 25th
        // result sends its command. Swapping the two blocks would move the HV command to result
        // 50.
        m_firstWriteWait.on = false;
        m_secondWriteWait = {true, 0};
        sendCommand(GUI_CALIB_WRITE_FIRST);
    }
    if (m_secondWriteWait.on && ++m_secondWriteWait.count >= kWriteWait) {
        m_secondWriteWait.on = false;
        sendCommand(GUI_CALIB_WRITE_SECOND);
    }
}

void CalibrationController::handleCalibStatus(Msg_IP_CalibStatus_t status)
{
    switch (status.status) {
    // Both stage statuses are handled alike. Brightness moves 64, 32, 1, check, which works by
    // adding 1 because the enumerators 3 to 6 are consecutive. Other types keep their type, but
    // the signal is still sent.
    case IP_CALIB_STATUS_NEXT_STAGE:
    case IP_CALIB_STATUS_LAST_STAGE:
        // Set directly: the views re-read the stage on nextCalibrationStep.
        if (isIlluminationStage())
            m_calibType = CalibType(m_calibType + 1);
        emit nextCalibrationStep();
        break;
    case IP_CALIB_STATUS_WRITTEN:
        // Once the write is confirmed, a second write command that is still being counted down is
        // no longer sent.
        m_secondWriteWait.on = false;
        // Set before writeCalibrationResult is emitted, so that a view reading the flag in its
        // handler sees this outcome.
        setCalibWrittenSuccessfully(true);
        emit writeCalibrationResult();
        break;
    case IP_CALIB_STATUS_WRITE_FAILED:
        setCalibWrittenSuccessfully(false);
        emit writeCalibrationResult();
        break;
    default:
        break;
    }
    qDebug() << "Calib: status received" << status.status;
}

void CalibrationController::store(float &member, float value, void (CalibrationController::*changed)())
{
    // Stored before the signal, because directly connected receivers read the getter while the
    // emit is running.
    member = value;
    emit(this->*changed)();
}

// The range test relies on the enumerators running from CT_None to CT_HVCalibCheck without a gap.
// Setting CT_None while idle is accepted and makes startCalibration refuse.
void CalibrationController::setCalibType(CalibType type)
{
    // A type without a calibration behind it would start nothing and wait.
    if (type < CT_None || type > CT_HVCalibCheck) {
        qDebug() << "Calib: Error, unknown calibration type" << int(type);
        return;
    }
    // A running calibration keeps its type: with none, it could no longer
    // be aborted.
    if (m_active) {
        qDebug() << "Calib: Error, calibration type changed while a calibration is active";
        return;
    }
    m_calibType = type;
    emit calibTypeChanged();
}

void CalibrationController::setCalibWrittenSuccessfully(bool value)
{
    // The flag keeps the last outcome until another write status arrives or clearState resets it
    // without a signal.
    m_calibWrittenSuccessfully = value;
    emit calibWrittenSuccessfullyChanged();
}

void CalibrationController::setMeasurementCalibInclinometerActive(bool value)
{
    m_inclinometerActive = value;
}

void CalibrationController::setIlluminationValue(float value)
{
    store(m_illuminationValue, value, &CalibrationController::illuminationValueChanged);
}

void CalibrationController::setBlackLevelValue(float value)
{
    store(m_blackLevelValue, value, &CalibrationController::blackLevelValueChanged);
}

void CalibrationController::setHVPosX(float value)
{
    store(m_hvPosX, value, &CalibrationController::hvPosxChanged);
}

void CalibrationController::setHVPosY(float value)
{
    store(m_hvPosY, value, &CalibrationController::hvPosyChanged);
}

void CalibrationController::setHVPercentX(float value)
{
    store(m_hvPercentX, value, &CalibrationController::hvPercentXChanged);
}

void CalibrationController::setHVPercentY(float value)
{
    store(m_hvPercentY, value, &CalibrationController::hvPercentYChanged);
}

void CalibrationController::setCalibWrittenBlackLevelValue(float value)
{
    store(m_writtenBlackLevel, value, &CalibrationController::calibWrittenBlackLevelValueChanged);
}

void CalibrationController::setCalibWrittenHVPosXValue(float value)
{
    store(m_writtenHVPosX, value, &CalibrationController::calibWrittenHVPosXValueChanged);
}

void CalibrationController::setCalibWrittenHVPosYValue(float value)
{
    store(m_writtenHVPosY, value, &CalibrationController::calibWrittenHVPosYValueChanged);
}

// Not fed by handleMeasuredValues, so the value stays at 0 until a caller sets it, and an abort
// returns it to 0.
void CalibrationController::setCalibWrittenHVAngleXValue(float value)
{
    store(m_writtenHVAngleX, value, &CalibrationController::calibWrittenHVAngleXValueChanged);
}

void CalibrationController::setCalibWrittenHVAngleYValue(float value)
{
    store(m_writtenHVAngleY, value, &CalibrationController::calibWrittenHVAngleYValueChanged);
}

void CalibrationController::setCalibWrittenLuxCurveSlopeValue(float value)
{
    store(m_writtenLuxCurveSlope, value, &CalibrationController::calibWrittenLuxCurveSlopeValueChanged);
}
