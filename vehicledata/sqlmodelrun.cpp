/*
 * Checks the run before the model is touched: a query that fails never reaches setQuery, so the
 * list stays filled.
 */
#include "sqlmodelrun.h"

#include "vyx5sqlquerymodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace vyx::sql {

bool runInto(Vyx5SqlQueryModel &model, QSqlQuery &query, const char *signature)
{
    if (!query.exec()) {
        qDebug().noquote() << signature << query.lastError().text();
        return false;
    }
    model.setQuery(query);
    return true;
}

} // namespace vyx::sql
