#pragma once
// The stored vehicles of the history (carhistory_view), newest first, found by
// text or by the days they were measured on.

#include "countedsqlquerymodel.h"

#include <QSqlDatabase>

class CarHistoryModel : public CountedSqlQueryModel
{
    Q_OBJECT

public:
    // On db (the "vyx" connection); no rows until the first run.
    CarHistoryModel(QSqlDatabase db, QObject *parent = nullptr);

    // Every vehicle of the view.
    Q_INVOKABLE void reset();
    // Vehicles whose customer (column 1), VIN (2) or licence plate (any
    // other) contains argument, ASCII case ignored; "%" and "_" act as
    // wildcards. Vehicles without that text (NULL) are not listed.
    Q_INVOKABLE void update(int column, const QString &argument);
    Q_INVOKABLE void update(int column);
    Q_INVOKABLE void update();
    // Vehicles with a measurement between the start of the first local day
    // and the end of the last.
    Q_INVOKABLE void update(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay);
};
