#pragma once
// The camera calibrations of the service menu: HV reference point and its
// check, black level, and brightness in three exposure stages with a final
// check. Sends the calibration commands to image processing, follows the
// live values of its results, counts results before asking it to write,
// and reports what was written. GUI thread; results and statuses reach it
// from the broker link queued.

#include "msgcatalogue.h"

#include <QObject>

class SystemControl;

class CalibrationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CalibType calibType READ calibType WRITE setCalibType NOTIFY calibTypeChanged)
    Q_PROPERTY(float illuminationValue READ illuminationValue WRITE setIlluminationValue NOTIFY illuminationValueChanged)
    Q_PROPERTY(float blackLevelValue READ blackLevelValue WRITE setBlackLevelValue NOTIFY blackLevelValueChanged)
    Q_PROPERTY(float HVPosX READ HVPosX WRITE setHVPosX NOTIFY hvPosxChanged)
    Q_PROPERTY(float HVPosY READ HVPosY WRITE setHVPosY NOTIFY hvPosyChanged)
    Q_PROPERTY(float HVPercentX READ HVPercentX WRITE setHVPercentX NOTIFY hvPercentXChanged)
    Q_PROPERTY(float HVPercentY READ HVPercentY WRITE setHVPercentY NOTIFY hvPercentYChanged)
    Q_PROPERTY(bool MeasurementCalibInclinometerActive READ MeasurementCalibInclinometerActive
                   WRITE setMeasurementCalibInclinometerActive)
    Q_PROPERTY(bool calibWrittenSuccessfully READ calibWrittenSuccessfully NOTIFY calibWrittenSuccessfullyChanged)
    Q_PROPERTY(float calibWrittenBlackLevelValue READ calibWrittenBlackLevelValue
                   WRITE setCalibWrittenBlackLevelValue NOTIFY calibWrittenBlackLevelValueChanged)
    Q_PROPERTY(float calibWrittenHVPosXValue READ calibWrittenHVPosXValue
                   WRITE setCalibWrittenHVPosXValue NOTIFY calibWrittenHVPosXValueChanged)
    Q_PROPERTY(float calibWrittenHVPosYValue READ calibWrittenHVPosYValue
                   WRITE setCalibWrittenHVPosYValue NOTIFY calibWrittenHVPosYValueChanged)
    Q_PROPERTY(float calibWrittenHVAngleXValue READ calibWrittenHVAngleXValue
                   WRITE setCalibWrittenHVAngleXValue NOTIFY calibWrittenHVAngleXValueChanged)
    Q_PROPERTY(float calibWrittenHVAngleYValue READ calibWrittenHVAngleYValue
                   WRITE setCalibWrittenHVAngleYValue NOTIFY calibWrittenHVAngleYValueChanged)
    Q_PROPERTY(float calibWrittenLuxCurveSlopeValue READ calibWrittenLuxCurveSlopeValue
                   WRITE setCalibWrittenLuxCurveSlopeValue NOTIFY calibWrittenLuxCurveSlopeValueChanged)

public:
    // int-based: a number QML writes outside the list is a value of the
    // type, which setCalibType refuses.
    enum CalibType : int {
        CT_None = 0,
        CT_HVCalib = 1,
        CT_BlackLevelCalib = 2,
        CT_IlluminationCalib_64 = 3,
        CT_IlluminationCalib_32 = 4,
        CT_IlluminationCalib_1 = 5,
        CT_IlluminationCalib_Check = 6,
        CT_HVCalibCheck = 7,
    };
    Q_ENUM(CalibType)

    // Results counted before each write command.
    static constexpr int kWriteWait = 25;

    // `systemControl` is kept, not owned. The state starts cleared, with
    // measuring by inclinometer on.
    CalibrationController(QObject *parent, SystemControl *systemControl);

    CalibType calibType() const { return m_calibType; }
    bool active() const { return m_active; }
    float illuminationValue() const { return m_illuminationValue; }
    float blackLevelValue() const { return m_blackLevelValue; }
    float HVPosX() const { return m_hvPosX; }
    float HVPosY() const { return m_hvPosY; }
    float HVPercentX() const { return m_hvPercentX; }
    float HVPercentY() const { return m_hvPercentY; }
    bool MeasurementCalibInclinometerActive() const { return m_inclinometerActive; }
    bool calibWrittenSuccessfully() const { return m_calibWrittenSuccessfully; }
    float calibWrittenBlackLevelValue() const { return m_writtenBlackLevel; }
    float calibWrittenHVPosXValue() const { return m_writtenHVPosX; }
    float calibWrittenHVPosYValue() const { return m_writtenHVPosY; }
    float calibWrittenHVAngleXValue() const { return m_writtenHVAngleX; }
    float calibWrittenHVAngleYValue() const { return m_writtenHVAngleY; }
    float calibWrittenLuxCurveSlopeValue() const { return m_writtenLuxCurveSlope; }

    // Aborts an active calibration; idle, it does nothing.
    Q_INVOKABLE void reset();

signals:
    void calibTypeChanged();
    void illuminationValueChanged();
    void blackLevelValueChanged();
    void hvPosxChanged();
    void hvPosyChanged();
    void hvPercentXChanged();
    void hvPercentYChanged();
    void calibWrittenSuccessfullyChanged();
    void calibWrittenBlackLevelValueChanged();
    void calibWrittenHVPosXValueChanged();
    void calibWrittenHVPosYValueChanged();
    void calibWrittenHVAngleXValueChanged();
    void calibWrittenHVAngleYValueChanged();
    void calibWrittenLuxCurveSlopeValueChanged();
    // Declared for the views; nothing here emits it.
    void measureAborted();
    // Image processing asks for the next brightness stage.
    void nextCalibrationStep();
    // The write ended: calibWrittenSuccessfully tells how.
    void writeCalibrationResult();

public slots:
    // Idle with a type: sends the type's start command (the later brightness
    // stages have none) and becomes active.
    void startCalibration();
    // Active brightness stages 64, 32 and 1: the next stage.
    void continueCalibration();
    // Active: HV counts 25 results before the first write command; the
    // others send it now. The second follows 25 results after the first.
    void finishCalibration();
    // Active: stops the measurement, ends the waits and clears the state.
    void abortCalibration();
    void handleCalibStatus(Msg_IP_CalibStatus_t status);
    void handleMeasuredValues(Msg_IP_MeasurementResult_t result);

    // Every setter stores and signals, changed or not; the inclinometer
    // option has no signal.
    void setCalibType(CalibType type);
    void setIlluminationValue(float value);
    void setBlackLevelValue(float value);
    void setHVPosX(float value);
    void setHVPosY(float value);
    void setHVPercentX(float value);
    void setHVPercentY(float value);
    void setMeasurementCalibInclinometerActive(bool value);
    void setCalibWrittenBlackLevelValue(float value);
    void setCalibWrittenHVPosXValue(float value);
    void setCalibWrittenHVPosYValue(float value);
    void setCalibWrittenHVAngleXValue(float value);
    void setCalibWrittenHVAngleYValue(float value);
    void setCalibWrittenLuxCurveSlopeValue(float value);

private:
    struct Wait
    {
        bool on = false;
        int count = 0;
    };

    void clearState();
    void setCalibWrittenSuccessfully(bool value);
    void sendCommand(uint32_t command);
    void sendMeasureStop();
    bool isIlluminationStage() const;
    // Stores `value` in `member` and emits `changed`.
    void store(float &member, float value, void (CalibrationController::*changed)());

    bool m_active = false;
    CalibType m_calibType = CT_None;
    float m_illuminationValue = 0.0f;
    float m_blackLevelValue = 0.0f;
    float m_hvPosX = 0.0f;
    float m_hvPosY = 0.0f;
    float m_hvPercentX = 0.0f;
    float m_hvPercentY = 0.0f;
    bool m_inclinometerActive = true;
    // Kept as the device's system link; the calibration itself needs none
    // of its operations.
    [[maybe_unused]] SystemControl *m_systemControl;
    Wait m_secondWriteWait;
    Wait m_firstWriteWait;
    bool m_calibWrittenSuccessfully = false;
    float m_writtenBlackLevel = 0.0f;
    float m_writtenHVPosX = 0.0f;
    float m_writtenHVPosY = 0.0f;
    float m_writtenHVAngleX = 0.0f;
    float m_writtenHVAngleY = 0.0f;
    float m_writtenLuxCurveSlope = 0.0f;
};
