#pragma once
// The stored measurements of the vehicles chosen in the car-history list,
// optionally within a range of days, newest first: each measurement with
// results once, as one report.

#include "countedsqlquerymodel.h"

#include <QList>
#include <QSqlDatabase>

class ReportModel : public CountedSqlQueryModel
{
    Q_OBJECT

public:
    // On db (the "vyx" connection); no vehicles chosen, no range.
    ReportModel(QSqlDatabase db, QObject *parent = nullptr);

    // Forgets the chosen vehicles and the range.
    Q_INVOKABLE void resetHistoryIdSelection();
    Q_INVOKABLE void addHistoryId(int id);
    // A start year below 1 means no range.
    Q_INVOKABLE void setDate(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay);
    // Lists the measurements; without a chosen vehicle runs nothing and keeps
    // the rows.
    Q_INVOKABLE void update();

private:
    // The statement update runs for the current choice.
    QString statementText() const;

    QList<int> m_historyIds;
    int m_startYear = -1;
    int m_startMonth = -1;
    int m_startDay = -1;
    int m_endYear = -1;
    int m_endMonth = -1;
    int m_endDay = -1;
};
