#pragma once
// Stand-ins for what the asanetwork controller is given besides the network:
// the settings and the vehicle-database lookup, and records built as the
// library hands them over.

#include "awnorder.h"
#include "fixedtext.h"
#include "icardbwrapper.h"
#include "isettingswrapper.h"

#include <QList>
#include <QMap>

#include <string>

namespace asatest {

class FakeSettings : public ISettingsWrapper
{
public:
    std::string getUserName() const override { return user; }
    int getFixedInt() const override { return 20; }
    SettingsData getSettingsData() const override
    {
        SettingsData data;
        data.companyName = "Werkstatt Nord";
        data.dateTimeFormat = format;
        return data;
    }
    std::string user = "Meister";
    std::string format = "dd.MM.yyyy hh:mm";
};

class FakeCarDb : public ICarDBWrapper
{
public:
    void getCarDBEntries(uint kTypeNo, QList<CarDBEntry> *entries) override
    {
        ++queries;
        entries->append(rows.value(kTypeNo));
    }
    QMap<uint, QList<CarDBEntry>> rows;
    int queries = 0;
};

using vyx::copyText;

// An order record as received: head key 5 and number, the order's DId,
// state character, location, plate, and start/end times (0 = none).
inline AWN_C_CUSTSERV order(const char *key, int position, const char *did = "AWNTXQR000", char state = ' ',
                            const char *dloc = "", const char *plate = "M-AB 123", char type = 'U',
                            time_t start = 0, time_t end = 0)
{
    AWN_C_CUSTSERV rec{};
    rec.Kind = 'S';
    copyText(rec.Version, "03.00");
    rec.Type = type;
    rec.SubType = '5';
    copyText(rec.Key5, key);
    rec.Number = position;
    copyText(rec.Order.DId, did);
    rec.Order.State = state;
    copyText(rec.Order.DLoc, dloc);
    copyText(rec.Order.OrderKey3, plate);
    copyText(rec.Order.OrderKey5, "OWN-KEY");
    copyText(rec.Order.OrderText2, "Muster");
    copyText(rec.Order.OrderText3, "Max");
    copyText(rec.Order.OrderText12, "Scheinwerfer einstellen");
    rec.Order.StartTime = start;
    rec.Order.EndTime = end;
    return rec;
}

// A vehicle-data reply for `plate` in `version`.
inline AWN_C_CUSTSERV vehicle(const char *plate, const char *version = "02.00", const char *manufacturer = "VW",
                              const char *tecDoc = "", int yearFrom = 2012, int yearTo = 2016, char type = 'U')
{
    AWN_C_CUSTSERV rec{};
    rec.Kind = 'S';
    copyText(rec.Version, version);
    rec.Type = type;
    rec.SubType = '3';
    copyText(rec.Key3, plate);
    copyText(rec.Vehicle.Manufacturer, manufacturer);
    copyText(rec.Vehicle.Model, "Golf VII");
    copyText(rec.Vehicle.EngineCode, "CAXA");
    copyText(rec.Vehicle.VIN, "WVWZZZAUZEW123456");
    copyText(rec.Vehicle.Mileage, "123456");
    copyText(rec.Vehicle.KbaNr, "0603/BFT");
    copyText(rec.Vehicle.TecDocId, tecDoc);
    rec.Vehicle.YearFrom = yearFrom;
    rec.Vehicle.YearTo = yearTo;
    return rec;
}

} // namespace asatest
