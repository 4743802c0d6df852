#pragma once
// The workshop order of the order tests: a completed order for "B-AB 123"
// (no first name, last name "Müller", a Korvan Tessa 2 built since 2012)
// from a workshop whose name holds an ampersand and umlauts.

#include "fixedtext.h"
#include "orderdata.h"

namespace vyx::test {

inline OrderData sampleOrder()
{
    OrderData order;
    order.position = 1;
    copyText(order.orderNumber, "4711");
    order.state = ' ';
    copyText(order.text, "Scheinwerfer einstellen");
    copyText(order.lastName, "Müller");
    copyText(order.licencePlate, "B-AB 123");
    copyText(order.manufacturer, "Korvan");
    copyText(order.carMaker, "korvan");
    copyText(order.model, "Tessa 2");
    copyText(order.key2, "0603");
    copyText(order.key3, "AHW");
    copyText(order.vin, "VF1KORVAN00000042");
    copyText(order.engineCode, "K9K");
    copyText(order.mileage, "123456");
    copyText(order.testStart, "12.12.2026 10:00");
    copyText(order.testEnd, "12.12.2026 10:30");
    order.yearFrom = 2012;
    order.yearTo = 0;
    order.tecDocId = 4242;
    order.hasAfs = 1;
    order.modelId = 5;
    order.makeId = 7;
    order.vehicleType = 1;
    SettingsData &s = order.settings;
    s.companyName = "Werkstatt Süd & Söhne";
    s.companyStreet = "Hauptstraße 1";
    s.companyZip = "10115";
    s.companyLocation = "Berlin";
    s.companyPhone = "030 1234";
    s.companyFax = "030 1235";
    s.userName = "Meister";
    s.countryCode = 10;
    s.countryCode2 = 10;
    s.rake = 1.2;
    s.fogRake = 2.0;
    s.lightUnitIsLux = true;
    return order;
}

} // namespace vyx::test
