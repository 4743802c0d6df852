#pragma once
// The device's inclinometer as the views see it: switches its readings on
// and off, asks for its status, has it take the current position as zero,
// turns each reading from degrees into a slope in percent, applies the
// manual niveau compensation from the settings, and forwards the
// compensated ("normed") values to image processing. GUI thread; the broker
// link's inclinometer messages reach it queued.

#include "msgcatalogue.h"

#include <QObject>
#include <QString>

class Settings;

class InclinometerService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float rawPitchValue READ rawPitchValue WRITE setRawPitchValue NOTIFY rawPitchChanged)
    Q_PROPERTY(float rawRollValue READ rawRollValue WRITE setRawRollValue NOTIFY rawRollChanged)
    Q_PROPERTY(float normedPitchValue READ normedPitchValue WRITE setNormedPitchValue NOTIFY normedPitchChanged)
    Q_PROPERTY(float normedRollValue READ normedRollValue WRITE setNormedRollValue NOTIFY normedRollChanged)
    Q_PROPERTY(bool statusOK READ statusOK NOTIFY statusOKChanged)
    Q_PROPERTY(bool statusNoCalib READ statusNoCalib NOTIFY statusNoCalibChanged)
    // No change signal: views read them in script when the status changes.
    Q_PROPERTY(QString statusTitle READ statusTitle)
    Q_PROPERTY(QString statusText READ statusText)
    Q_PROPERTY(float maxPitchLimit READ maxPitchLimit WRITE setMaxPitchLimit NOTIFY maxPitchLimitChanged)
    Q_PROPERTY(float minPitchLimit READ minPitchLimit WRITE setMinPitchLimit NOTIFY minPitchLimitChanged)
    Q_PROPERTY(float maxRollLimit READ maxRollLimit WRITE setMaxRollLimit NOTIFY maxRollLimitChanged)
    Q_PROPERTY(float minRollLimit READ minRollLimit WRITE setMinRollLimit NOTIFY minRollLimitChanged)

public:
    // `settings` is not owned and must outlive the service.
    explicit InclinometerService(Settings *settings, QObject *parent = nullptr);

    // Slope in percent of an angle in degrees; 0 outside -45 to 45 (open).
    static double slopePercent(float degrees);

    float rawPitchValue() const { return m_rawPitchValue; }
    float rawRollValue() const { return m_rawRollValue; }
    float normedPitchValue() const { return m_normedPitchValue; }
    float normedRollValue() const { return m_normedRollValue; }
    bool statusOK() const { return m_status == IS_STATUS_OK; }
    bool statusNoCalib() const { return m_status == IS_STATUS_NOT_CALIBRATED; }
    QString statusTitle() const;
    QString statusText() const;
    float maxPitchLimit() const { return m_maxPitchLimit; }
    float minPitchLimit() const { return m_minPitchLimit; }
    float maxRollLimit() const { return m_maxRollLimit; }
    float minRollLimit() const { return m_minRollLimit; }

signals:
    void rawPitchChanged();
    void rawRollChanged();
    void normedPitchChanged();
    void normedRollChanged();
    void statusOKChanged();
    void statusNoCalibChanged();
    void maxPitchLimitChanged(float value);
    void minPitchLimitChanged(float value);
    void maxRollLimitChanged(float value);
    void minRollLimitChanged(float value);

public slots:
    void enableInclinometerMessages();
    void disableInclinometerMessages();
    // Forgets the status without a signal, so statusOK reads false until the
    // answer arrives, then asks for it.
    void requestInclinometerStatus();
    // The inclinometer takes its current position as zero.
    void setCalibrationOffset();
    void handleInclinometerValues(Msg_IS_InclinometerData_t data);
    void handleInclinometerStatus(Msg_IS_Status_t status);

    // The value setters always signal, the limit setters only on a change.
    void setRawPitchValue(float value);
    void setRawRollValue(float value);
    void setNormedPitchValue(float value);
    void setNormedRollValue(float value);
    void setMaxPitchLimit(float value);
    void setMinPitchLimit(float value);
    void setMaxRollLimit(float value);
    void setMinRollLimit(float value);

private:
    enum class StatusKind { Fault, Calibrating, Ok };
    // What the stored status means for the title and text.
    StatusKind statusKind() const;
    void setStatus(uint status);
    void setLimit(float &member, float value, void (InclinometerService::*changed)(float));

    Settings *m_settings;
    float m_rawPitchValue = 0.0f;
    float m_rawRollValue = 0.0f;
    float m_normedPitchValue = 0.0f;
    float m_normedRollValue = 0.0f;
    uint m_status = 0;
    float m_maxPitchLimit = 2.0f;
    float m_minPitchLimit = -2.0f;
    float m_maxRollLimit = 2.0f;
    float m_minRollLimit = -2.0f;
};
