/*
 * Lists the stored measurements of chosen car history entries, newest first, optionally within a
 * span of days. Callers collect ids and dates first and then call update, which builds the
 * statement, binds the dates and runs it; the setters alone change no rows.
 */
#include "reportmodel.h"

#include "historytimetext.h"

#include <QVariant>

ReportModel::ReportModel(QSqlDatabase db, QObject *parent)
    : CountedSqlQueryModel(db, parent)
{
    resetHistoryIdSelection();
}

void ReportModel::resetHistoryIdSelection()
{
    m_historyIds.clear();
    // A start year below 1 means no date filter.
    setDate(-1, -1, -1, -1, -1, -1);
}

void ReportModel::addHistoryId(int id)
{
    m_historyIds.append(id);
}

void ReportModel::setDate(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay)
{
    m_startYear = startYear;
    m_startMonth = startMonth;
    m_startDay = startDay;
    m_endYear = endYear;
    m_endMonth = endMonth;
    m_endDay = endDay;
}

QString ReportModel::statementText() const
{
    // A measurement has one row per stored beam; it is one report.
    QString sql = QStringLiteral(
            "SELECT DISTINCT measurements.id as measurementId, measurements.time, measurements.id_carhistory as "
            "carHistoryId, carhistory.name, carhistory.licenseplate FROM measurements, measure_results INNER JOIN "
            "carhistory ON measurements.id_carhistory=carhistory.id WHERE "
            "measure_results.id_measurement=measurementId ");
    // Ids 4 and 9 give "AND (carHistoryId = 4 OR carHistoryId = 9) ". The parentheses are needed
    // because AND binds tighter than OR.
    for (int i = 0; i < m_historyIds.size(); ++i)
        sql += (i == 0 ? QStringLiteral("AND (carHistoryId = %1") : QStringLiteral(" OR carHistoryId = %1"))
                       .arg(m_historyIds[i]);
    sql += QStringLiteral(") ");
    if (m_startYear > 0)
        sql += QStringLiteral("AND measurements.time BETWEEN :startdate AND :enddate ");
    return sql + QStringLiteral("ORDER BY measurements.time DESC ");
}

void ReportModel::update()
{
    // Without an id the statement would have a closing parenthesis and no opening one, so nothing
    // runs and the rows stay as they were.
    if (m_historyIds.isEmpty())
        return;
    QSqlQuery query = prepare(statementText(), Q_FUNC_INFO);
    // Must match the condition in statementText, which writes the two placeholders only for a
    // start year above 0.
    if (m_startYear >= 1) {
        query.bindValue(QStringLiteral(":startdate"), vyx::historyDayStart(m_startYear, m_startMonth, m_startDay));
        query.bindValue(QStringLiteral(":enddate"), vyx::historyDayEnd(m_endYear, m_endMonth, m_endDay));
    }
    run(query, Q_FUNC_INFO);
}
