/*
 * Lists makes through a join with their models, so a make without a matching model does not
 * appear.
 */
#include "vyx5makemodel.h"

#include "sqlmodelrun.h"

#include <QSqlQuery>

namespace {
// The join gives one row per model; DISTINCT folds a make with 40 models into one row. A negative
// :hasAFS compares the column with itself.
const char kSql[] = "SELECT DISTINCT make.name, make.id FROM make INNER JOIN "
                    "model ON model.id_make=make.id WHERE "
                    "make.type = :vehicleType AND model.hasAFS= Case When "
                    ":hasAFS < 0 Then hasAFS Else :hasAFS End "
                    "AND make.id > 0 ORDER BY make.name ASC;";
}

Vyx5MakeModel::Vyx5MakeModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kSql, Q_FUNC_INFO)
{
}

void Vyx5MakeModel::update(QChar vehicleType, int hasAFS)
{
    QSqlQuery query = m_statement.bound({{":vehicleType", QString(vehicleType)}, {":hasAFS", hasAFS}});
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}
