#pragma once
// One workshop order as the order list shows it. Texts are zero-terminated
// 8-bit arrays of the sizes below (UTF-8 for the two test times).

#include "settingsdata.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

struct OrderData
{
    int32_t position = 0;      // the order's number (position)
    char orderNumber[11] = {}; // the order key (key 5 of the telegram head)
    char state = 0;            // display state: ' ', '!', 'A', 'L', 'F', 'I', 'E'
    char text[81] = {};
    char firstName[31] = {};
    char lastName[31] = {};
    char licencePlate[16] = {};
    char testStart[30] = {};
    char testEnd[30] = {};
    char manufacturer[21] = {};
    char model[41] = {};
    char engineCode[19] = {};
    char carMaker[21] = {}; // manufacturer, normalised
    char vin[26] = {};
    char mileage[11] = {};
    char key2[5] = {}; // type-approval key, first part
    char key3[4] = {}; // type-approval key, second part
    int32_t tecDocId = 0;
    uint32_t yearFrom = 0;
    uint32_t yearTo = 0;
    int32_t hasAfs = 0;
    int32_t modelId = 0;
    int32_t makeId = 0;
    int32_t vehicleType = 0;
    SettingsData settings;
};

namespace vyx::orders {

// Writes `time` in `format` (Qt's date-time format) into a test-time field
// of an order: UTF-8, cut to 29 bytes without splitting a character.
inline void setTestTime(char (&field)[30], const QDateTime &time, const std::string &format)
{
    std::memset(field, 0, sizeof field);
    const QByteArray text = time.toString(QString::fromStdString(format)).toUtf8();
    int length = std::min(text.size(), int(sizeof field) - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, text.constData(), static_cast<size_t>(length));
}

} // namespace vyx::orders
