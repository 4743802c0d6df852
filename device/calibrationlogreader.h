#pragma once
// Tells the service menu whether the camera and the inclinometer are
// calibrated and shows the calibration history. Reads, never writes:
// "/mnt/sdcard/.vyx5/imageprocessing/calib.xml" (values and versions of the
// image-processing calibration), "/mnt/sdcard/.vyx5/inclinometerservice/
// production.offsets" (present after the factory calibration of the
// inclinometer) and "/mnt/sdcard/.vyx5/log/calibrations.log" (one line per
// calibration). Every property is computed afresh when it is read.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// What calib.xml and calibrations.log say; a reading of the log starts from
// these defaults.
struct CalibData
{
    int hvVersion = 0;
    int blackLevelVersion = 0;
    int illuminationVersion = 0;
    QString magicNumber = QStringLiteral("0x56595835");
    // The values of an uncalibrated device; no file sets these.
    float defaultHvPosX = 320.0f;
    float defaultHvPosY = 240.0f;
    float defaultHvAngleX = 0.0f;
    float defaultHvAngleY = 0.0f;
    float hvPosX = 320.0f;
    float hvPosY = 240.0f;
    float hvAngleX = 0.0f;
    float hvAngleY = 0.0f;
    float defaultBlackLevelRegister = 50.0f;
    float defaultIlluminationOffset = 10.0f;
    float blackLevelRegister = 50.0f;
    float illuminationOffset = 10.0f;
    float defaultLux64 = 90.0f;
    float defaultLux32 = 60.0f;
    float defaultLux1 = 1.5f;
    float lux64 = 90.0f;
    float lux32 = 60.0f;
    float lux1 = 1.5f;
    bool blackLevelCalibrated = false;   // calib.xml holds an element "blacklevel2"
    bool hvCalibrated = false;           // no file sets it
    bool illuminationCalibrated = false; // calib.xml holds an element "illumination2"
    bool calibXmlRead = false;           // calib.xml was read with the last log
    QString calibrationLog;
};

class CalibrationLogReader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString calibrationLog READ calibrationLog NOTIFY calibrationLogChanged)
    Q_PROPERTY(bool inclinometerCalibrated READ inclinometerCalibrated NOTIFY inclinometerCalibratedChanged)
    Q_PROPERTY(bool blackLevelCalibrated READ blackLevelCalibrated NOTIFY blackLevelCalibratedChanged)
    Q_PROPERTY(bool hvCalibrated READ hvCalibrated NOTIFY hvCalibratedChanged)
    Q_PROPERTY(bool illuminationCalibrated READ illuminationCalibrated NOTIFY illuminationCalibratedChanged)

public:
    // Reads no file yet.
    explicit CalibrationLogReader(QObject *parent = nullptr);

    // The calibration history, one entry per log line with its kind spelled
    // out; "Cannot read calibration.log" when the log cannot be opened.
    QString calibrationLog();
    // The log's non-empty lines, each as the list of its comma-separated
    // fields, for a view that names them itself; empty when the log is
    // missing or cannot be read.
    Q_INVOKABLE QVariantList calibrationEntries() const;
    // True when production.offsets exists.
    bool inclinometerCalibrated();
    // The answers from calib.xml; false when it cannot be read.
    bool blackLevelCalibrated();
    bool hvCalibrated();
    bool illuminationCalibrated();

signals:
    // Declared for QML bindings; the values are read on demand, never pushed.
    void calibrationLogChanged();
    void inclinometerCalibratedChanged();
    void blackLevelCalibratedChanged();
    void hvCalibratedChanged();
    void illuminationCalibratedChanged();

private:
    // The log's non-empty lines; nothing when it cannot be opened.
    static std::optional<QStringList> logLines();
    bool readCalibrationLog();
    bool readCalibXml();
    // calib.xml as last read, reading it first when no log reading has.
    bool haveCalibXml();

    CalibData m_data;
};
