#include "inclinometerlog.h"

#include <QIODevice>
#include <QList>

namespace {

// The counters of the inclinometer log's evaluation.
struct InclinometerCounts
{
    int lines = 0;   // N: non-empty lines
    int ls = 0;      // lines with a part flagged 0x20
    int ls10 = 0;    // lines with more than 10 such parts
    int lz = 0;      // lines with unflagged parts before the first flagged one
    int lz60 = 0;    // lines with more than 60 of those
};

constexpr uint kSaturationFlag = 0x20;
// Only the newest lines count: those within this many of the line count.
constexpr int kInclinometerWindow = 100;

// Counts one line's parts after the first: s flagged, z unflagged before the
// first flagged part.
void countInclinometerLine(const QByteArray &line, InclinometerCounts &counts)
{
    const QList<QByteArray> parts = line.split(',');
    if (parts.size() < 2)
        return;
    int s = 0;
    int z = 0;
    for (int i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const uint value = parts.at(i).trimmed().toUInt(&ok, 16);
        if (!ok)
            continue;
        if (value & kSaturationFlag)
            ++s;
        else if (s == 0)
            ++z;
    }
    counts.ls += s > 0;
    counts.ls10 += s > 10;
    counts.lz += z > 0;
    counts.lz60 += z > 60;
}

// Strips the line end that QIODevice::readLine keeps.
QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

InclinometerCounts evaluateInclinometerLog(QIODevice &log)
{
    InclinometerCounts counts;
    // T counts every line, empty ones too; the window is then taken over the
    // numbering of the non-empty lines, as the device has always done.
    int total = 0;
    while (!log.atEnd()) {
        log.readLine();
        ++total;
    }
    log.seek(0);
    while (!log.atEnd()) {
        const QByteArray line = withoutLineEnd(log.readLine());
        if (line.isEmpty())
            continue;
        ++counts.lines;
        if (total > kInclinometerWindow && counts.lines < total - kInclinometerWindow)
            continue;
        countInclinometerLine(line, counts);
    }
    return counts;
}

} // namespace

QString inclinometerLogStatus(QIODevice &log)
{
    const InclinometerCounts c = evaluateInclinometerLog(log);
    const bool check = c.lz60 != 0 || c.lz > 5 || c.ls10 > 5;
    return QStringLiteral("%1 (%2, %3, %4, %5, %6)")
        .arg(check ? QStringLiteral("Prüfen") : QStringLiteral("OK"))
        .arg(c.lines)
        .arg(c.ls)
        .arg(c.ls10)
        .arg(c.lz)
        .arg(c.lz60);
}
