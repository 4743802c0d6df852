#pragma once
// Everything one PDF report shows, filled by the report manager and drawn by
// the report creator on a worker thread. A plain value: copies share their
// strings. `results` only points at the measurements, which the report
// manager owns; copying or destroying a record never copies or deletes one.

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

class Measurement;

struct ReportCompanyData
{
    QString companyName;
    QString companyStreet;
    QString companyZip;
    QString companyLocation;
    QString companyPhone;
    QString companyFax;
    QString companyEmail;
    QString companyWebsite;
};

struct ReportDeviceData
{
    QString maker;
    QString type;
    QString serialNumber;    // the device id in decimal; empty when none was reported
    QString softwareVersion; // the overall software version
};

struct ReportVehicleData
{
    QString customer;
    QString licensePlate;
    QString vehicleIdNumber;
    QString maker;
    QString type;
    QString year; // a year, or with exactly 10 characters a date of first registration
    QString kw;
    QString ccm;
    QString operatorName; // the current device user; empty when there is none
};

struct ReportTestData
{
    qint32 norm = 0;        // 0 ECE, any other value SAE
    qint32 vehicleType = 0; // selects the tolerance windows
    double rake = 0.0;      // nominal low-beam inclination in percent
    double fogRake = 0.0;   // nominal fog-light inclination in percent
    qint32 distance = 0;    // headlamp height above the ground in cm
    qint32 drivingDirection = 0;
    QString country; // region setting, e.g. "FR"
};

struct Vyx5ReportData
{
    ReportCompanyData company;
    ReportDeviceData device;
    ReportVehicleData vehicle;
    ReportTestData testData;
    // Pre- and post-adjustment result of each headlamp, in that order, sorted
    // by beam type, then location.
    QList<Measurement *> results;
    QDateTime measurementTime;
    QString measurementTimeText; // date format + " " + time format
    QString printDate;           // date format
    qint32 lightUnit = 0;        // 0 lux, 1 candela
    qint32 showReportLogo = 0;   // non-zero: draw the logo
    qint32 showReportImages = 0; // non-zero: result pages carry the pictures
};

Q_DECLARE_METATYPE(Vyx5ReportData)
