/*
 * Tells which calibrations the device has and presents the calibration log, from two files on the
 * SD card. readCalibrationLog resets m_data, formats the log and then loads calib.xml into the
 * same record; the queries for black level, HV and illumination judge that record and load the XML
 * themselves if it has not been marked as read. The inclinometer query and calibrationEntries work
 * without the record.
 */
#include "calibrationlogreader.h"

#include "qdevicepath.h"

#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

// Versions above this one mark their calibration with an element of its own
// instead of values that differ from the defaults.
constexpr int kFlaggedVersion = 200;

// Maps attribute names to the members that receive them, so a further number needs only a new row.
// The element is not considered: a name listed here is stored from whichever element carries it.
const struct
{
    const char *name;
    int CalibData::*field;
} kIntAttributes[] = {
    {"hv_version", &CalibData::hvVersion},
    {"bl_version", &CalibData::blackLevelVersion},
    {"il_version", &CalibData::illuminationVersion},
};

const struct
{
    const char *name;
    float CalibData::*field;
} kFloatAttributes[] = {
    {"pos_x", &CalibData::hvPosX},
    {"pos_y", &CalibData::hvPosY},
    {"angle_x", &CalibData::hvAngleX},
    {"angle_y", &CalibData::hvAngleY},
    {"register_value", &CalibData::blackLevelRegister},
    {"offset_value", &CalibData::illuminationOffset},
    {"lux_64", &CalibData::lux64},
    {"lux_32", &CalibData::lux32},
    {"lux_1", &CalibData::lux1},
};

// Stores one attribute of calib.xml into `data`; false when its value is no number.
bool storeAttribute(CalibData &data, const QXmlStreamAttribute &attribute)
{
    const QStringRef name = attribute.name();
    // Stays true for attributes that no table lists, so unknown ones are skipped without failing
    // the file. A listed value that is no number stores 0 and yields false.
    bool ok = true;
    if (name == QLatin1String("magic_number")) {
        data.magicNumber = attribute.value().toString();
        return true;
    }
    for (const auto &a : kIntAttributes) {
        if (name == QLatin1String(a.name))
            data.*a.field = attribute.value().toInt(&ok);
    }
    for (const auto &a : kFloatAttributes) {
        if (name == QLatin1String(a.name))
            data.*a.field = attribute.value().toFloat(&ok);
    }
    return ok;
}

// The label that replaces a log line's kind code, or the code itself.
QString kindLabel(const QString &code)
{
    if (code == QLatin1String("BL"))
        return QStringLiteral(" - Blacklevel: \n   ");
    if (code == QLatin1String("HV"))
        return QStringLiteral(" - HV: \n   ");
    if (code == QLatin1String("IL"))
        return QStringLiteral(" - Illumination: \n   ");
    if (code == QLatin1String("IS"))
        return QStringLiteral(" - Inclinometer: \n   ");
    return code;
}

// One log line "time,code,value,..." as "time - Kind: \n   value, ...\n".
// The kind label carries its own separators, so none follows the first two fields.
QString formatLogLine(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(','));
    // A line without a comma has a single field and passes through unchanged, apart from the line
    // break.
    if (fields.size() >= 2)
        fields[1] = kindLabel(fields[1]);
    QString text;
    // With "10:00,BL,5,7" the first two fields give "10:00 - Blacklevel: " and a new line; field 2
    // adds "5, " and field 3, being the last, adds "7" without a comma.
    for (int i = 0; i < fields.size(); ++i) {
        text += fields[i];
        if (i >= 2 && i < fields.size() - 1)
            text += QLatin1String(", ");
    }
    return text + QLatin1Char('\n');
}

} // namespace

CalibrationLogReader::CalibrationLogReader(QObject *parent) : QObject(parent)
{
}

bool CalibrationLogReader::readCalibXml()
{
    const QString path = vyx::qDevicePath(QStringLiteral("/mnt/sdcard/.vyx5/imageprocessing/calib.xml"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("Error opening ") + path;
        return false;
    }
    QXmlStreamReader xml(&file);
    // atEnd also turns true on a parse error, so the loop ends for a damaged file as well and the
    // error has to be asked for afterwards.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("blacklevel2"))
            m_data.blackLevelCalibrated = true;
        else if (xml.name() == QLatin1String("illumination2"))
            m_data.illuminationCalibrated = true;
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            // Values stored before the bad one remain in m_data; the false result is what keeps
            // callers from judging them.
            if (!storeAttribute(m_data, attribute)) {
                qDebug().noquote() << QStringLiteral("Error reading from ") + path;
                return false;
            }
        }
    }
    // A damaged (e.g. cut off) file proves no calibration.
    if (xml.hasError()) {
        qDebug().noquote() << QStringLiteral("Error reading from ") + path;
        return false;
    }
    return true;
}

std::optional<QStringList> CalibrationLogReader::logLines()
{
    QFile file(vyx::qDevicePath(QStringLiteral("/mnt/sdcard/.vyx5/log/calibrations.log")));
    // An unreadable file gives no value, which callers can tell from a readable file without
    // entries.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QStringList lines;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool CalibrationLogReader::readCalibrationLog()
{
    // Starting from a fresh record keeps attributes missing from the present file from retaining
    // values of an earlier read. It also clears calibXmlRead, so if the log cannot be read, the
    // next query loads the XML itself.
    m_data = CalibData();
    const std::optional<QStringList> lines = logLines();
    if (!lines)
        return false;
    QString text;
    for (const QString &line : *lines)
        text += formatLogLine(line);
    // The log text is delivered even when the XML fails; the flag then stays false and later
    // queries try the file again.
    if (readCalibXml())
        m_data.calibXmlRead = true;
    m_data.calibrationLog = text;
    return true;
}

bool CalibrationLogReader::haveCalibXml()
{
    // Only readCalibrationLog sets the flag. Until then each query parses the file anew;
    // afterwards the queries answer from the record until the next log read.
    return m_data.calibXmlRead || readCalibXml();
}

QString CalibrationLogReader::calibrationLog()
{
    // Reads both files again on each call, and so also renews the values behind the calibration
    // queries.
    if (!readCalibrationLog())
        return QStringLiteral("Cannot read calibration.log");
    return m_data.calibrationLog;
}

QVariantList CalibrationLogReader::calibrationEntries() const
{
    QVariantList entries;
    // Each entry is the list of one line's raw fields, with the kind code left as it is in the
    // file. An unreadable log gives an empty list.
    for (const QString &line : logLines().value_or(QStringList()))
        entries << QVariant(line.split(QLatin1Char(',')));
    return entries;
}

bool CalibrationLogReader::inclinometerCalibrated()
{
    // The presence of the file alone decides; its content is not read.
    return QFile::exists(vyx::qDevicePath(QStringLiteral("/mnt/sdcard/.vyx5/inclinometerservice/production.offsets")));
}

// Float comparisons are exact on purpose: any value other than the default
// was written by a calibration.
bool CalibrationLogReader::blackLevelCalibrated()
{
    if (!haveCalibXml())
        return false;
    // With version 201 only the blacklevel2 element counts, even if the register differs from its
    // default. With version 200 either the element or a differing register is enough.
    if (m_data.blackLevelVersion > kFlaggedVersion)
        return m_data.blackLevelCalibrated;
    return m_data.blackLevelCalibrated || m_data.blackLevelRegister != m_data.defaultBlackLevelRegister;
}

bool CalibrationLogReader::hvCalibrated()
{
    if (!haveCalibXml())
        return false;
    if (m_data.hvVersion > kFlaggedVersion)
        return m_data.hvCalibrated;
    // One differing coordinate or angle is enough; the other three may still equal their defaults.
    return m_data.hvCalibrated || m_data.hvPosX != m_data.defaultHvPosX || m_data.hvPosY != m_data.defaultHvPosY
        || m_data.hvAngleX != m_data.defaultHvAngleX || m_data.hvAngleY != m_data.defaultHvAngleY;
}

bool CalibrationLogReader::illuminationCalibrated()
{
    if (!haveCalibXml())
        return false;
    if (m_data.illuminationVersion > kFlaggedVersion)
        return m_data.illuminationCalibrated;
    // The three exposure values and the offset are judged together, so a change in a single one
    // counts as calibrated.
    return m_data.illuminationCalibrated || m_data.lux64 != m_data.defaultLux64 || m_data.lux32 != m_data.defaultLux32
        || m_data.lux1 != m_data.defaultLux1 || m_data.illuminationOffset != m_data.defaultIlluminationOffset;
}
