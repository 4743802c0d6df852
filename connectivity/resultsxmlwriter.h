#pragma once
// The results file of a workshop order: the checked beam results with the
// order's customer, vehicle and workshop data, written through the
// workshop-network library's XML document model for the network manager.

#include "toleranceresult.h"

#include <QList>

#include <string>

struct OrderData;

class ResultsXmlWriter
{
public:
    // Writes the document of `order`, `results` (in list order), the device's
    // software `version` and `serial` number to `path`, replacing what is
    // there whole or not at all. False, with "Error, saving xml file" on
    // standard output and the cause in the system log, when the file cannot
    // be written whole (it then keeps what it held).
    bool writeResultsXml(const OrderData &order, const QList<AsaResultEntry> &results, const std::string &version,
                         const std::string &serial, const std::string &path);

private:
    // Upper-case English name of a country number; "GERMAN" outside 0 to 23.
    static std::string languageName(int countryCode);
    // Element texts of a beam type (Measurement::BeamType) and location.
    static std::string beamSectionTag(int beamType);
    static std::string beamTitle(int beamType);
    static std::string horizontalTitle(int beamType);
    static std::string verticalTitle(int beamType);
    static std::string illuminationTitle(int beamType);
    static std::string sideTitle(int beamLocation);
};
