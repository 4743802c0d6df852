#include "calibfiles.h"

#include "qdevicepath.h"
#include "safewrite.h"
#include "usbstick.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace devsim {

namespace {

const char *const CALIB_XML = "/mnt/sdcard/.vyx5/imageprocessing/calib.xml";
const char *const CALIB_LOG = "/mnt/sdcard/.vyx5/log/calibrations.log";

using Attributes = QVector<std::pair<QString, QString>>;

// The calibrated element: its name, its attributes and the log line's code.
// Above version 200 an element of the same name and "2" marks the
// calibration; the values it repeats are kept equal.
struct Element
{
    QString name;
    Attributes attributes;
    QString logCode;
};

Element elementOf(CalibKind kind, const CalibValues &v)
{
    const auto n = shortestNumber;
    switch (kind) {
    case CalibKind::BlackLevel:
        return {"blacklevel", {{"register_value", n(v.black)}}, "BL"};
    case CalibKind::HV:
        return {"hv",
                {{"pos_x", n(v.hvX)}, {"pos_y", n(v.hvY)}, {"angle_x", n(v.angleX)}, {"angle_y", n(v.angleY)}},
                "HV"};
    case CalibKind::Illumination:
        return {"illumination",
                {{"offset_value", n(v.offset)}, {"lux_64", n(v.lux64)}, {"lux_32", n(v.lux32)}, {"lux_1", n(v.lux1)}},
                "IL"};
    }
    return {};
}

// The log line's values after its time and code.
QStringList logValues(CalibKind kind, const CalibValues &v)
{
    const auto n = shortestNumber;
    switch (kind) {
    case CalibKind::BlackLevel:
        return {n(v.black)};
    case CalibKind::HV:
        return {n(v.hvX), n(v.hvY), n(v.angleX), n(v.angleY)};
    case CalibKind::Illumination:
        return {n(v.lux64), n(v.lux32), n(v.lux1), n(v.offset)};
    }
    return {};
}

void writeElement(QXmlStreamWriter &out, const QString &name, const Attributes &attributes)
{
    out.writeStartElement(name);
    for (const auto &[key, value] : attributes)
        out.writeAttribute(key, value);
}

// `existing` with the values of `update` replaced, the missing ones added
// when `addMissing`.
Attributes merged(const QXmlStreamAttributes &existing, const Attributes &update, bool addMissing)
{
    Attributes out;
    for (const QXmlStreamAttribute &a : existing)
        out.push_back({a.qualifiedName().toString(), a.value().toString()});
    for (const auto &change : update) {
        const QString &key = change.first, &value = change.second;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &p) { return p.first == key; });
        if (it == out.end()) {
            if (addMissing)
                out.push_back({key, value});
        } else {
            it->second = value;
        }
    }
    return out;
}

// Copies `source` token by token with the element's attributes updated; the
// element is added to the root when the document has none. Empty on a
// document that does not parse.
QByteArray updatedDocument(const QByteArray &source, const Element &element)
{
    QByteArray result;
    QXmlStreamWriter out(&result);
    QXmlStreamReader in(source);
    int depth = 0;
    bool found = false;
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (in.name() == element.name || in.name() == element.name + "2") {
                const bool main = in.name() == element.name;
                found = found || main;
                writeElement(out, in.name().toString(), merged(in.attributes(), element.attributes, main));
            } else {
                out.writeCurrentToken(in);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 0 && !found) {
                out.writeCharacters("  ");
                writeElement(out, element.name, element.attributes);
                out.writeEndElement();
                out.writeCharacters("\n");
            }
            out.writeCurrentToken(in);
            break;
        case QXmlStreamReader::Invalid:
            return {};
        default:
            out.writeCurrentToken(in);
            // The reader drops the line breaks between the prolog's parts.
            if (depth == 0 && in.tokenType() != QXmlStreamReader::EndDocument)
                out.writeCharacters("\n");
            break;
        }
    }
    return result;
}

QByteArray newDocument(const Element &element)
{
    QByteArray result;
    QXmlStreamWriter out(&result);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeStartElement("calibration");
    out.writeAttribute("magic_number", "0x56595835");
    writeElement(out, element.name, element.attributes);
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
    return result;
}

bool writeCalibXml(const Element &element)
{
    const QString path = vyx::qDevicePath(QString::fromLatin1(CALIB_XML));
    QFile existing(path);
    QByteArray document;
    if (existing.open(QIODevice::ReadOnly))
        document = updatedDocument(existing.readAll(), element);
    else if (!existing.exists())
        document = newDocument(element);
    // An unreadable file stays: a new one would lose its other elements.
    if (document.isEmpty())
        return false;
    std::string cause;
    if (vyx::writeFileSafely(QFile::encodeName(path).toStdString(), document.toStdString(), cause))
        return true;
    std::fprintf(stderr, "vyx-devsim: calib.xml not written: %s\n", cause.c_str());
    return false;
}

// Appends the line and flushes the log and its folder to the card.
bool appendLog(const QString &line)
{
    const QString path = vyx::qDevicePath(QString::fromLatin1(CALIB_LOG));
    QDir().mkpath(QFileInfo(path).path());
    QFile log(path);
    const QByteArray bytes = line.toUtf8() + '\n';
    // The folder too: the log may have just been created.
    return log.open(QIODevice::WriteOnly | QIODevice::Append) && log.write(bytes) == bytes.size() && log.flush()
        && ::fsync(log.handle()) == 0 && vyx::flushToMedium(QFile::encodeName(QFileInfo(path).path()).toStdString());
}

} // namespace

QString shortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool writeCalibration(CalibKind kind, const CalibValues &values, const QDateTime &when)
{
    const Element element = elementOf(kind, values);
    if (!writeCalibXml(element))
        return false;
    const QStringList fields = QStringList{when.toString("yyyy-MM-dd hh:mm:ss"), element.logCode}
        + logValues(kind, values);
    return appendLog(fields.join(','));
}

} // namespace devsim
