#pragma once
// One measured headlamp beam: which beam it is, where it points, how bright it
// is and when it was taken. The enumerations name beams, sides and the
// before/after pair everywhere in the program; their numbers are stored in the
// databases, result files and reports, so they never change.

#include <QDateTime>
#include <QImage>
#include <QObject>

class Measurement : public QObject
{
    Q_OBJECT

public:
    enum MeasurementType {
        PreMeasurement = 0,
        PostMeasurement = 1,
    };
    Q_ENUM(MeasurementType)

    enum BeamLocation {
        LeftBeam = 0,
        RightBeam = 1,
    };
    Q_ENUM(BeamLocation)

    enum BeamType {
        UnspecifiedBeam = 0,
        LowBeam = 1,
        HighBeam = 2,
        FogLight = 3,
        LowBeamSymmetric = 4,
        AfsVhdgVw = 5,
        AfsVhdgBmw = 6,
        AfsVhdgDaimler = 7,
        AfsVhdgAudi = 8,
        AfsSpotLightBmw = 9,
        VolLowBeam = 10,
        VorLowBeam = 11,
        AfsVhdgAudi2 = 12,
        AfsVhdgFord = 13,
        AfsVhdgFord2 = 14,
        AfsTesla = 15,
        AfsPeugeotRenault = 16,
    };
    Q_ENUM(BeamType)

    // A measurement of the given beam (a BeamType) and side (a BeamLocation);
    // both stay fixed. Values start at 0, flags false, image null, time invalid.
    Measurement(int beamType, int beamLocation, QObject *parent = nullptr);

    int beamType() const { return m_beamType; }
    int beamLocation() const { return m_beamLocation; }

    // Brightness in lux as image processing measured it.
    double lux() const { return m_lux; }
    void setLux(double lux) { m_lux = lux; }

    // Vertical deviation in percent; negative is below the horizon.
    double pitch() const { return m_pitch; }
    void setPitch(double pitch) { m_pitch = pitch; }

    // Horizontal deviation in percent.
    double yaw() const { return m_yaw; }
    void setYaw(double yaw) { m_yaw = yaw; }

    // Luminous intensity for the 25 m test distance: lux x 625.
    double candela() const;

    // Taken with automatic mode off.
    bool isManual() const { return m_manual; }
    void setIsManual(bool manual) { m_manual = manual; }

    // Image processing reported the result as valid.
    bool isValid() const { return m_valid; }
    void setIsValid(bool valid) { m_valid = valid; }

    // The picture of the measurement (camera frame with overlay).
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    // When the measurement was committed.
    const QDateTime &time() const { return m_time; }
    void setTime(const QDateTime &time) { m_time = time; }
    // Sets the time to the current local date and time.
    void setTimeToNow();

private:
    const int m_beamType;
    const int m_beamLocation;
    double m_lux = 0.0;
    double m_pitch = 0.0;
    double m_yaw = 0.0;
    bool m_manual = false;
    QImage m_image;
    QDateTime m_time;
    bool m_valid = false;
};
