/*
 * Turns a local calendar day into the UTC texts of its first and last second, laid out like
 * SQLite's CURRENT_TIMESTAMP so that they compare correctly as strings.
 */
#include "historytimetext.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace vyx {

namespace {

    // A day that is no date keeps its numbers, each padded to two digits.
    QString timeText(int year, int month, int day, const QTime &time)
    {
        const QDate date(year, month, day);
        // 30 February 2024 becomes 2024-02-30 with the time appended, without conversion to UTC.
        if (!date.isValid())
            return QStringLiteral("%1-%2-%3 %4")
                    .arg(year, 2, 10, QLatin1Char('0'))
                    .arg(month, 2, 10, QLatin1Char('0'))
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(time.toString(QStringLiteral("HH:mm:ss")));
        // At UTC+2 the start of 10 May becomes 22:00:00 on 9 May.
        return QDateTime(date, time, Qt::LocalTime).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

} // namespace

QString historyDayStart(int year, int month, int day)
{
    return timeText(year, month, day, QTime(0, 0, 0));
}

QString historyDayEnd(int year, int month, int day)
{
    return timeText(year, month, day, QTime(23, 59, 59));
}

} // namespace vyx
