#pragma once
// The settings that each workshop order carries: company, user, formats and
// vehicle defaults, as plain values (texts in UTF-8).

#include <string>

struct SettingsData
{
    std::string companyName;
    std::string companyStreet;
    std::string companyZip;
    std::string companyLocation;
    std::string companyPhone;
    std::string companyFax;
    std::string userName;
    std::string extraText;      // always empty
    std::string dateTimeFormat; // date format, one blank, time format
    int countryCode = 0;
    int countryCode2 = 0;       // the same number as countryCode
    double rake = 0.0;
    double fogRake = 0.0;
    int mountHeight_SAE = 0;
    double fogRake_SAE = 0.0;
    int adjustmentProcedure_SAE = 0;
    bool lightUnitIsLux = false;
    int spareNumber = 0; // unused; copied with the record
};
