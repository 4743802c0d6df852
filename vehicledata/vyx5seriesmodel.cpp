/*
 * Fills the model with the series of a make by binding three filters to one prepared statement and
 * running it into the base model.
 */
#include "vyx5seriesmodel.h"

#include "sqlmodelrun.h"

#include <QSqlQuery>

namespace {
// A negative :hasAFS compares the column with itself, so any non-null value passes. DISTINCT folds
// the join's one row per model into one per series.
const char kSql[] = "SELECT DISTINCT s.name, s.id FROM series s INNER JOIN "
                    "model m ON s.id_make = m.id_make AND s.id = "
                    "m.id_series WHERE s.id_make = :makeId AND m.hasAFS= Case "
                    "When :hasAFS < 0 Then hasAFS Else "
                    ":hasAFS End AND m.fuel_type = :fuelType ORDER BY "
                    "(CAST(s.name AS INTEGER)=0), CAST(s.name AS "
                    "INTEGER), upper(s.name) ASC;";
}

Vyx5SeriesModel::Vyx5SeriesModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kSql, Q_FUNC_INFO)
{
}

void Vyx5SeriesModel::update(int makeId, int hasAFS, QVariant fuelType)
{
    QSqlQuery query = m_statement.bound({{":makeId", makeId}, {":hasAFS", hasAFS}, {":fuelType", fuelType}});
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}
