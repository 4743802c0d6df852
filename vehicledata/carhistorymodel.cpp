/*
 * Lists the history's vehicles by building a SELECT on carhistory_view and passing it through the
 * base class's prepare and run. The shorter update calls end in the text search with an empty
 * argument.
 */
#include "carhistorymodel.h"

#include "historytimetext.h"

#include <QVariant>

namespace {

const QString kColumns = QStringLiteral("SELECT customer, licenseplate, vehicleIdNumber, make_name, model_type, time, "
                                        "kw, ccm, year, modelId, makeId, seriesId, carhistoryId, hasAFS FROM "
                                        "carhistory_view ");

QString searchColumn(int column)
{
    // A placeholder can stand for a value but not for a column, so the name goes into the SQL text
    // and comes only from these fixed strings.
    switch (column) {
    case 1:
        return QStringLiteral("customer");
    case 2:
        return QStringLiteral("vehicleIdNumber");
    default:
        return QStringLiteral("licenseplate");
    }
}

} // namespace

CarHistoryModel::CarHistoryModel(QSqlDatabase db, QObject *parent)
    : CountedSqlQueryModel(db, parent)
{ }

void CarHistoryModel::reset()
{
    QSqlQuery query = prepare(kColumns + QStringLiteral("ORDER BY time DESC"), Q_FUNC_INFO);
    run(query, Q_FUNC_INFO);
}

void CarHistoryModel::update(int column, const QString &argument)
{
    // arg fills in the column, while the search text is bound. Column 1 with "mei" searches
    // customer LIKE '%mei%'.
    QSqlQuery query
            = prepare(kColumns + QStringLiteral("WHERE %1 LIKE :argument ORDER BY time DESC").arg(searchColumn(column)),
                      Q_FUNC_INFO);
    query.bindValue(QStringLiteral(":argument"), QStringLiteral("%") + argument + QStringLiteral("%"));
    run(query, Q_FUNC_INFO);
}

void CarHistoryModel::update(int column)
{
    update(column, QString());
}

void CarHistoryModel::update()
{
    // 4 falls to the default branch, the licence plate. Unlike reset, this leaves out vehicles
    // whose plate is NULL.
    update(4, QString());
}

void CarHistoryModel::update(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay)
{
    // IN lists a vehicle once however many of its measurements fall into the range; BETWEEN
    // includes both ends.
    QSqlQuery query
            = prepare(kColumns
                              + QStringLiteral("WHERE carhistoryId IN (SELECT id_carhistory FROM measurements "
                                               "WHERE time BETWEEN :startdate AND :enddate) ORDER BY time DESC"),
                      Q_FUNC_INFO);
    query.bindValue(QStringLiteral(":startdate"), vyx::historyDayStart(startYear, startMonth, startDay));
    query.bindValue(QStringLiteral(":enddate"), vyx::historyDayEnd(endYear, endMonth, endDay));
    run(query, Q_FUNC_INFO);
}
